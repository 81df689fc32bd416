#pragma once
// Messages the dialogs send the window that opened them.
#include <windows.h>

namespace dialogs {

// From the trusted plug-ins dialog, for each plug-in whose trust was removed (lParam = const
// PluginItem*, valid during the call).
constexpr UINT kMsgPluginUntrusted = 4026;

}  // namespace dialogs
