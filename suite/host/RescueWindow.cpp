/*
 * Shows a small fixed-size window with a text and a close button, and ends the thread's message
 * loop when it is destroyed. Create passes the object through CreateWindowExW, Proc stores it in
 * the window's user data, and later messages reach OnMessage through it. The object must outlive
 * the window, which holds just a plain pointer to it.
 */
#include "suite/host/RescueWindow.h"

#include "suite/host/HostCommands.h"
#include "suite/host/HostLog.h"
#include "suite/host/HostTexts.h"
#include "suite/host/resource.h"

namespace {

constexpr int kWidth = 420;
constexpr int kHeight = 190;

HWND Child(HWND parent, const wchar_t* cls, const std::wstring& text, DWORD style, int x, int y, int w, int h,
           int id) {
  // For a child window the menu parameter carries the control's id, which comes back in
  // WM_COMMAND.
  HWND child = CreateWindowExW(0, cls, text.c_str(), WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
  SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  return child;
}

}  // namespace

bool RescueWindow::Create(HINSTANCE instance, int showCommand) {
  WNDCLASSEXW wc{sizeof wc};
  wc.lpfnWndProc = Proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kRescueWindowClass;
  wc.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  // Registration fails if the class name is already registered, so a second Create in the same
  // process returns false.
  if (!RegisterClassExW(&wc)) return false;
  CreateWindowExW(0, kRescueWindowClass, Text(IDS_RESCUE_TITLE).c_str(),
                  WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, CW_USEDEFAULT, CW_USEDEFAULT, kWidth,
                  kHeight, nullptr, nullptr, instance, this);
  // Proc sets window_ during CreateWindowExW, so this tests the creation without its return value.
  if (!window_) return false;
  ShowWindow(window_, showCommand);
  UpdateWindow(window_);
  HostLog::Write(L"Rescue window");
  return true;
}

LRESULT CALLBACK RescueWindow::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<RescueWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<RescueWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Some messages, such as WM_GETMINMAXINFO, arrive before WM_NCCREATE has stored the object and
  // get default handling.
  return self ? self->OnMessage(message, wParam, lParam) : DefWindowProcW(window, message, wParam, lParam);
}

LRESULT RescueWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      OnCreate();
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDCANCEL) DestroyWindow(window_);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY: {
      // WM_NCDESTROY is the window's last message. The handle is copied because window_ is cleared
      // before the default handler still needs it.
      HWND window = window_;
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      window_ = nullptr;
      return DefWindowProcW(window, message, wParam, lParam);
    }
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

void RescueWindow::OnCreate() {
  RECT r{};
  GetClientRect(window_, &r);
  Child(window_, L"STATIC", Text(IDS_RESCUE_TEXT), SS_LEFT, 16, 16, r.right - 32, 60, 0);
  // Placed from the client area's bottom right corner: 106 is the width of 90 plus a margin of 16,
  // and 40 is the height of 26 plus 14.
  Child(window_, L"BUTTON", Text(IDS_RESCUE_CLOSE), BS_DEFPUSHBUTTON | WS_TABSTOP, r.right - 106, r.bottom - 40, 90,
        26, IDCANCEL);
}
