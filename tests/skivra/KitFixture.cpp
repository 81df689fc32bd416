/*
 * Gives the kit's tests the real Skivra.dll, something to draw on and windows to host its
 * controls. LoadKit loads the DLL once and shares its entry points. A test draws into a Dib
 * through its device context and then reads the pixels straight from memory, while a TestWindow
 * records the commands its child controls send. Messages posted to these windows are handled only
 * while something such as Pump runs the thread's queue.
 */
#include "tests/skivra/KitFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace kittest {

const Kit& LoadKit() {
  // Initialised on the first call and then shared. If the DLL cannot be loaded, every member stays
  // null, and a missing export leaves just its own member null, so tests must check the ones they
  // use.
  static Kit kit = [] {
    Kit k;
    std::wstring path = std::wstring(TEST_SUITE_DIR) + L"\\Skivra.dll";
    k.module = LoadLibraryW(path.c_str());
    if (!k.module) return k;
    auto get = reinterpret_cast<GetSkivraFn>(GetProcAddress(k.module, "GetSkivra"));
    auto get2 = reinterpret_cast<GetSkivra2Fn>(GetProcAddress(k.module, "GetSkivra2"));
    auto get3 = reinterpret_cast<GetSkivra3Fn>(GetProcAddress(k.module, "GetSkivra3"));
    k.kit = get ? get() : nullptr;
    k.kit2 = get2 ? get2() : nullptr;
    k.kit3 = get3 ? get3() : nullptr;
    k.queryWindow = reinterpret_cast<SkivraQueryWindowFn>(GetProcAddress(k.module, "Skivra_QueryWindow"));
    k.queryResourceModule =
        reinterpret_cast<SkivraQueryResourceModuleFn>(GetProcAddress(k.module, "Skivra_QueryResourceModule"));
    return k;
  }();
  return kit;
}

void Pump(DWORD milliseconds) {
  DWORD start = GetTickCount();
  do {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    // Runs at least once, even for 0 milliseconds, and gives up the processor between rounds. The
    // unsigned subtraction in the condition survives the tick counter's wrap: from 0xFFFFFFF0 to
    // 0x10 is 32.
    Sleep(5);
  } while (GetTickCount() - start < milliseconds);
}

Dib::Dib(int width, int height, COLORREF fill) : width_(width), height_(height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  // A negative height makes the bitmap top-down, so row 0 comes first in memory and At can index
  // with y * width + x. Rows of 32-bit pixels need no padding.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  bits_ = static_cast<uint32_t*>(bits);
  dc_ = CreateCompatibleDC(nullptr);
  old_ = SelectObject(dc_, bitmap_);
  Fill(fill);
}

Dib::~Dib() {
  // The original object goes back first, because a bitmap must not be deleted while it is selected
  // into a device context.
  SelectObject(dc_, old_);
  DeleteDC(dc_);
  DeleteObject(bitmap_);
}

void Dib::Fill(COLORREF colour) {
  // GDI may hold drawing calls back in a batch. Flushing makes sure earlier drawing has landed
  // before the pixels are touched directly.
  GdiFlush();
  // A COLORREF keeps red in its low byte, while the bitmap's pixels keep blue there. RGB(255, 128,
  // 0) is therefore stored as 0x00FF8000, and At reverses the swap.
  uint32_t value = (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
  for (int i = 0; i < width_ * height_; ++i) bits_[i] = value;
}

COLORREF Dib::At(int x, int y) const {
  GdiFlush();
  // The coordinates are not checked here and must lie inside the bitmap.
  uint32_t p = bits_[y * width_ + x];
  return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

int Dib::CountOther(COLORREF colour, RECT area) const {
  int count = 0;
  // The area is clipped to the bitmap, so it may reach past the edges. Colours must match exactly,
  // as the tolerance is 0.
  for (int y = std::max<LONG>(area.top, 0); y < std::min<LONG>(area.bottom, height_); ++y)
    for (int x = std::max<LONG>(area.left, 0); x < std::min<LONG>(area.right, width_); ++x)
      if (!SameColour(At(x, y), colour, 0)) ++count;
  return count;
}

RECT Dib::BoundsOfOther(COLORREF colour) const {
  // Starts inside out, so the first differing pixel sets all four edges. A single one at (3, 5)
  // gives {3, 5, 4, 6}, with right and bottom exclusive.
  RECT r{width_, height_, 0, 0};
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x)
      if (!SameColour(At(x, y), colour, 0)) {
        r.left = std::min<LONG>(r.left, x);
        r.top = std::min<LONG>(r.top, y);
        r.right = std::max<LONG>(r.right, x + 1);
        r.bottom = std::max<LONG>(r.bottom, y + 1);
      }
  if (r.right <= r.left) r = RECT{};
  return r;
}

TestWindow::TestWindow(int width, int height, DWORD style) {
  // The static registers the window class once, for the first window, and later ones reuse it.
  static ATOM atom = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &TestWindow::Procedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    wc.lpszClassName = L"SkivraTestWindow";
    return RegisterClassW(&wc);
  }();
  (void)atom;
  window_ = CreateWindowExW(0, L"SkivraTestWindow", L"kit test", style, 0, 0, width, height, nullptr, nullptr,
                            GetModuleHandleW(nullptr), this);
}

TestWindow::~TestWindow() {
  // The window goes first: its last messages still reach Procedure, which uses this object and its
  // brush.
  if (window_) DestroyWindow(window_);
  if (brush_) DeleteObject(brush_);
}

LRESULT CALLBACK TestWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Stores the object passed to CreateWindowExW. Messages that arrive before this one find a null
  // pointer and get the default handling.
  if (message == WM_NCCREATE)
    SetWindowLongPtrW(window, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
  auto* self = reinterpret_cast<TestWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self && message == WM_COMMAND) {
    self->commands.push_back({LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)});
    return 0;
  }
  if (self && message == WM_CTLCOLORSTATIC && self->staticBackground != 0xFFFFFFFF) {
    // Made on the first request and kept for the window's lifetime, so staticBackground must be
    // set before a static control first paints.
    if (!self->brush_) self->brush_ = CreateSolidBrush(self->staticBackground);
    SetBkColor(reinterpret_cast<HDC>(wParam), self->staticBackground);
    return reinterpret_cast<LRESULT>(self->brush_);
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

HWND MakeChild(HWND parent, const wchar_t* className, const wchar_t* text, int id, RECT rect, DWORD style) {
  return CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, rect.left, rect.top,
                         rect.right - rect.left, rect.bottom - rect.top, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
}

RECT ChildRect(HWND child) {
  RECT r{};
  GetWindowRect(child, &r);
  // Treats the rectangle as two points, converting both corners from screen to parent client
  // coordinates, the ones MakeChild takes.
  MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

std::wstring TempPath(const std::wstring& name) {
  wchar_t folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  // The process id keeps test programs running at the same time apart. Within one process, the
  // same name gives the same path.
  return std::wstring(folder) + L"skivra-" + std::to_wstring(GetCurrentProcessId()) + L"-" + name;
}

void WriteFileBytes(const std::wstring& path, const void* data, size_t size) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr);
  // Closed before the size is checked, since a failed assertion returns at once.
  CloseHandle(file);
  ASSERT_EQ(written, size);
}

std::wstring WindowText(HWND window) {
  wchar_t buffer[1024] = {};
  GetWindowTextW(window, buffer, 1024);
  return buffer;
}

}  // namespace kittest
