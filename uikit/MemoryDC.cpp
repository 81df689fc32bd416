#include "uikit/MemoryDC.h"

CMemoryDC::CMemoryDC(HDC target, const RECT& rect)
    : target_(target), rect_(rect), dc_(::CreateCompatibleDC(target)) {
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  if (!dc_) return;
  bitmap_.reset(::CreateCompatibleBitmap(target, width > 0 ? width : 1, height > 0 ? height : 1));
  if (bitmap_) oldBitmap_ = ::SelectObject(dc_.get(), bitmap_.get());
  // Callers draw in the target's coordinates.
  ::SetViewportOrgEx(dc_.get(), -rect.left, -rect.top, nullptr);
}

CMemoryDC::~CMemoryDC() {
  if (!dc_) return;
  if (oldBitmap_) {
    ::BitBlt(target_, rect_.left, rect_.top, rect_.right - rect_.left, rect_.bottom - rect_.top, dc_.get(),
             rect_.left, rect_.top, SRCCOPY);
    ::SelectObject(dc_.get(), oldBitmap_);
  }
  // The context goes before the bitmap it no longer holds (members are destroyed in reverse order).
  dc_.reset();
}
