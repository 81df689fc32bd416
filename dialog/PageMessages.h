#pragma once
// Private window messages of the page window, with the numbers the page, its lists and dialogs
// agree on.
#include <windows.h>

#include "dialogs/DialogMessages.h"

namespace page {

// From the grouped list (wParam = row, lParam 0).
constexpr UINT kMsgVoteLink = 2008;
constexpr UINT kMsgRowRightClick = 2009;
constexpr UINT kMsgTrustLink = 2010;
constexpr UINT kMsgShowAll = 4024;
constexpr UINT kMsgMayToggleDetails = 4044;  // answer 0 while busy
// A found plug-in to add (lParam = const PluginItem*), from the scan callback and from 4026.
constexpr UINT kMsgAddFoundPlugin = 4025;
// A plug-in the trusted dialog untrusted (lParam = const PluginItem*).
constexpr UINT kMsgPluginUntrusted = dialogs::kMsgPluginUntrusted;
// The host's examination scan started / ended.
constexpr UINT kMsgExaminationStarted = 4029;
constexpr UINT kMsgExaminationFinished = 4030;
// From the page entry.
constexpr UINT kMsgActivate = 4031;
constexpr UINT kMsgDeactivate = 4032;
// A worker's callback handed over to the page's thread (lParam = PageTask*); answered when done.
constexpr UINT kMsgRunOnPageThread = 4100;
// Ends a job that was stopped from inside one of its worker's hand-overs, once that hand-over has
// returned (posted).
constexpr UINT kMsgEndStoppedJob = 4102;
// UpdateStatus(wParam, lParam as the record), accepted only from the page's own thread: lets a
// test in the host's process show a status directly.
constexpr UINT kMsgShowStatus = 4101;
// Answers the tick count (low 32 bits) at which scan progress last reached the screen, all ones
// when it never did: lets a test check the throttle by the page's own clock.
constexpr UINT kMsgProgressShownAt = 4103;
// Empties the next slice of a long list before a scan takes its first callback (posted).
constexpr UINT kMsgEmptyListSlice = 4104;

}  // namespace page
