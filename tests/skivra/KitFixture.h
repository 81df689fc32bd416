#pragma once
// Shared pieces of the kit's tests: the real Skivra.dll loaded from the built suite, memory bitmaps
// whose pixels a test reads back, and a message pump with a bound.
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "contracts/Skivra.h"
#include "suite/skivra/SkivraQuery.h"

namespace kittest {

struct Kit {
  HMODULE module = nullptr;
  ISkivra* kit = nullptr;
  ISkivra2* kit2 = nullptr;
  ISkivra3* kit3 = nullptr;
  SkivraQueryWindowFn queryWindow = nullptr;
  SkivraQueryResourceModuleFn queryResourceModule = nullptr;
};

// Loaded once per test program; the kit stays loaded, as it does in the suite.
const Kit& LoadKit();

// Runs the calling thread's messages for about the given time.
void Pump(DWORD milliseconds);

// A 32-bit top-down bitmap selected into a memory device context.
class Dib {
 public:
  Dib(int width, int height, COLORREF fill = RGB(255, 255, 255));
  ~Dib();
  Dib(const Dib&) = delete;
  Dib& operator=(const Dib&) = delete;

  HDC dc() const { return dc_; }
  int width() const { return width_; }
  int height() const { return height_; }
  void Fill(COLORREF colour);
  COLORREF At(int x, int y) const;
  // Pixels that differ from the colour, within [left, right) x [top, bottom).
  int CountOther(COLORREF colour, RECT area) const;
  // The bounding box of those pixels (empty when there are none).
  RECT BoundsOfOther(COLORREF colour) const;

 private:
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  uint32_t* bits_ = nullptr;
  int width_;
  int height_;
};

// A top-level test window of a plain class that records the WM_COMMAND messages it gets and answers
// WM_CTLCOLORSTATIC with a brush of the given colour (0xFFFFFFFF: the default answer).
struct Command {
  int id;
  int code;
  HWND from;
};
class TestWindow {
 public:
  // Hidden by default: under Wine without a window manager, hiding a shown window waits for the X
  // server for about two seconds.
  explicit TestWindow(int width = 400, int height = 300, DWORD style = WS_POPUP);
  ~TestWindow();
  HWND get() const { return window_; }
  std::vector<Command> commands;
  COLORREF staticBackground = 0xFFFFFFFF;

 private:
  static LRESULT CALLBACK Procedure(HWND, UINT, WPARAM, LPARAM);
  HWND window_ = nullptr;
  HBRUSH brush_ = nullptr;
};

HWND MakeChild(HWND parent, const wchar_t* className, const wchar_t* text, int id, RECT rect, DWORD style = 0);
RECT ChildRect(HWND child);

std::wstring TempPath(const std::wstring& name);
void WriteFileBytes(const std::wstring& path, const void* data, size_t size);
std::wstring WindowText(HWND window);

inline bool SameColour(COLORREF a, COLORREF b, int tolerance = 2) {
  return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
         std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

}  // namespace kittest
