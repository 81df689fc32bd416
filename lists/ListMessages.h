#pragma once
// Messages the list views send their parent window (wParam row or state, lParam 0, sent).
#include <windows.h>

namespace lists {

// Flat list (trusted plug-ins dialog).
constexpr UINT kMsgRowClicked = 2007;   // wParam row, -1 when the click hit no row
constexpr UINT kMsgCheckChanged = 2092;  // wParam 1 checked, 0 unchecked

// Grouped list (page).
constexpr UINT kMsgVoteLink = 2008;     // wParam row
constexpr UINT kMsgRightClick = 2009;   // wParam row
constexpr UINT kMsgTrustLink = 2010;    // wParam row
constexpr UINT kMsgShowAll = 4024;      // wParam row of the keep heading
constexpr UINT kMsgMayToggle = 4044;    // wParam 0; nonzero answer: detail rows may be toggled

}  // namespace lists
