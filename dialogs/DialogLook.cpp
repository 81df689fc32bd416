/*
 * Applies kit and configuration settings to a dialog's window. The kit helpers fetch the kit on
 * each call and do nothing without it. The sizing helper keeps the top-left corner, while the
 * centring one measures the window as it is, so a dialog has to be resized first and centred
 * afterwards.
 */
#include "dialogs/DialogLook.h"

#include <algorithm>

namespace dialogs {

void AnchorControls(HWND dialog, std::initializer_list<ControlAnchor> anchors) {
  ISkivra* kit = services::Kit();
  IKitLayout* layout = kit ? kit->GetLayout(dialog) : nullptr;
  if (!layout) return;
  for (const ControlAnchor& a : anchors) layout->Anchor(a.id, a.flags);
}

void SkinWithKit(HWND window, int kind) {
  if (ISkivra* kit = services::Kit()) kit->SkinWindow(window, kind);
}

void ApplyConfiguredSize(HWND window, const UIConfig& config, const wchar_t* name) {
  const int width = config.GetWinWidth(name);
  const int height = config.GetWinHeight(name);
  if (width <= 0 || height <= 0) return;
  RECT r{};
  ::GetWindowRect(window, &r);
  // A pop-up's position is in screen coordinates, as GetWindowRect gives it.
  POINT topLeft{r.left, r.top};
  // For a pop-up GetParent returns the owner, so the style decides; MoveWindow wants a child's
  // position in its parent's client coordinates.
  if (HWND parent = ::GetParent(window); parent && (::GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD))
    ::ScreenToClient(parent, &topLeft);
  ::MoveWindow(window, topLeft.x, topLeft.y, width, height, TRUE);
}

void CentreOver(HWND dialog, HWND anchor) {
  if (!::IsWindow(anchor)) anchor = nullptr;
  MONITORINFO monitor{sizeof(monitor)};
  if (!::GetMonitorInfoW(::MonitorFromWindow(anchor ? anchor : dialog, MONITOR_DEFAULTTONEAREST), &monitor)) return;
  const RECT work = monitor.rcWork;
  // `over` stays the work area when there is no anchor.
  RECT over = work, own{};
  if (anchor) ::GetWindowRect(anchor, &over);
  ::GetWindowRect(dialog, &own);
  const int width = own.right - own.left, height = own.bottom - own.top;
  int x = over.left + ((over.right - over.left) - width) / 2;
  int y = over.top + ((over.bottom - over.top) - height) / 2;
  // A 400 wide dialog over an anchor from 1800 to 2000 gets x = 1700; in a work area from 0 to
  // 1920 that is cut to 1520.
  x = std::max<int>(work.left, std::min<int>(x, work.right - width));
  y = std::max<int>(work.top, std::min<int>(y, work.bottom - height));
  ::SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

std::wstring ConfigText(const UIConfig& config, const wchar_t* name) {
  std::wstring text;
  config.GetText(name, text);
  return text;
}

std::wstring ConfigCaption(const UIConfig& config, const wchar_t* name) {
  std::wstring caption;
  config.GetWinCaption(name, caption);
  return caption;
}

}  // namespace dialogs
