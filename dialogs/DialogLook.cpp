#include "dialogs/DialogLook.h"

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
  if (HWND parent = ::GetParent(window); parent && (::GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD))
    ::ScreenToClient(parent, &topLeft);
  ::MoveWindow(window, topLeft.x, topLeft.y, width, height, TRUE);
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
