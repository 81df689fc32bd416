#pragma once
// A decoded picture: 32-bit premultiplied pixels in a DIB section, drawn with alpha blending so that
// it lands the same way in a window, a memory bitmap or a printer context. Decoding (PNG, BMP, ...)
// goes through GDI+.
#include <windows.h>
#include <objidl.h>

#include <memory>

#include "suite/skivra/Owners.h"

namespace skivra {

class Picture {
 public:
  static std::unique_ptr<Picture> FromFile(const wchar_t* path);
  static std::unique_ptr<Picture> FromStream(IStream* stream);
  // A PNG (or any picture GDI+ reads) held as a resource of a module.
  static std::unique_ptr<Picture> FromResource(HMODULE module, int id, const wchar_t* type);

  int width() const { return width_; }
  int height() const { return height_; }

  // Draws the columns [sourceX, sourceX + columns) at (x, y), clipped to clip when given.
  bool Draw(HDC dc, int sourceX, int columns, int x, int y, const RECT* clip) const;
  // A new opaque bitmap of the picture laid over the background colour; the caller owns it.
  HBITMAP CreateOpaqueBitmap(COLORREF background) const;

 private:
  Picture() = default;
  static std::unique_ptr<Picture> FromGdiplusBitmap(void* bitmap);

  BitmapOwner bitmap_;
  const uint32_t* pixels_ = nullptr;  // top-down rows, premultiplied BGRA
  int width_ = 0;
  int height_ = 0;
};

}  // namespace skivra
