/*
 * Wraps a memory device context with a 32-bit DIB section selected into it, so that drawing
 * through dc() or Fill lands in pixels that At reads back.
 */
#pragma once
// A 32-bit bitmap to paint into and read back.
#include <windows.h>

#include "framework/Handles.h"

namespace testsupport {

class Canvas {
 public:
  Canvas(int width, int height) : dc_(::CreateCompatibleDC(nullptr)), width_(width), height_(height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height makes the bitmap top-down, with row 0 stored first.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    bitmap_.reset(::CreateDIBSection(dc_.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    old_ = ::SelectObject(dc_.get(), bitmap_.get());
  }
  // Members die in reverse order, bitmap_ before dc_; GDI won't delete a bitmap that is still
  // selected, so the old one goes back first.
  ~Canvas() { ::SelectObject(dc_.get(), old_); }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  HDC dc() const { return dc_.get(); }
  int width() const { return width_; }
  int height() const { return height_; }
  COLORREF At(int x, int y) const { return ::GetPixel(dc_.get(), x, y); }
  void Fill(COLORREF colour, const RECT& r) {
    fw::Brush b(::CreateSolidBrush(colour));
    ::FillRect(dc_.get(), &r, b.get());
  }
  void Fill(COLORREF colour) { Fill(colour, RECT{0, 0, width_, height_}); }

 private:
  fw::MemoryDc dc_;
  fw::Bitmap bitmap_;
  HGDIOBJ old_;
  int width_, height_;
};

}  // namespace testsupport
