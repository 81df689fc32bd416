#pragma once
// The "HyperLink" window class that the suite's dialog templates use: a link-styled static that sends
// its parent WM_COMMAND (control id, notification 0) when it is clicked while enabled. It is a global
// class, so dialogs of every module of the process can create it.
#include <windows.h>

namespace skivra {

inline constexpr wchar_t kHyperLinkClass[] = L"HyperLink";

bool RegisterHyperLinkClass(HINSTANCE module);
void UnregisterHyperLinkClass(HINSTANCE module);

}  // namespace skivra
