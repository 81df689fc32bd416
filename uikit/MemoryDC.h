#pragma once
// An off-screen device context over a rectangle of a target context: drawing goes into a bitmap of
// the rectangle's size (in the target's coordinates), and the destructor copies the rectangle back
// in one straight copy, so a paint reaches the screen without flicker.
#include <windows.h>

#include "framework/Handles.h"

class CMemoryDC {
 public:
  CMemoryDC(HDC target, const RECT& rect);
  ~CMemoryDC();
  CMemoryDC(const CMemoryDC&) = delete;
  CMemoryDC& operator=(const CMemoryDC&) = delete;

  HDC get() const { return dc_.get(); }
  operator HDC() const { return dc_.get(); }
  const RECT& Rect() const { return rect_; }

 private:
  HDC target_;
  RECT rect_;
  fw::MemoryDc dc_;
  fw::Bitmap bitmap_;
  HGDIOBJ oldBitmap_ = nullptr;
};
