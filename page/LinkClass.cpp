#include "page/LinkClass.h"

namespace page {
namespace {

constexpr wchar_t kLinkClass[] = L"HyperLink";
WNDPROC g_staticProc = nullptr;

// A static text that answers the mouse: a click while enabled sends the parent
// WM_COMMAND(MAKEWPARAM(id, 0), link), as the kit's links do.
LRESULT CALLBACK LinkProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_NCHITTEST:
      return HTCLIENT;
    case WM_LBUTTONUP:
      if (::IsWindowEnabled(window))
        ::SendMessageW(::GetParent(window), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(window), 0),
                       reinterpret_cast<LPARAM>(window));
      return 0;
    default:
      return ::CallWindowProcW(g_staticProc, window, message, w, l);
  }
}

}  // namespace

void EnsureLinkClass(HINSTANCE module) {
  WNDCLASSEXW info{};
  info.cbSize = sizeof(info);
  if (::GetClassInfoExW(module, kLinkClass, &info)) return;
  WNDCLASSEXW link{};
  link.cbSize = sizeof(link);
  if (!::GetClassInfoExW(nullptr, L"Static", &link)) return;
  g_staticProc = link.lpfnWndProc;
  link.lpfnWndProc = &LinkProc;
  link.hInstance = module;
  link.lpszClassName = kLinkClass;
  link.style |= CS_GLOBALCLASS;
  link.hCursor = ::LoadCursorW(nullptr, IDC_HAND);
  ::RegisterClassExW(&link);
}

}  // namespace page
