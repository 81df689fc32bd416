/*
 * Keeps one line of text and a rectangle, draws the text centred there, and hands the text out as
 * a tip when it is too wide. The drawing and the tip test use the same font, so the width they
 * compare with the rectangle is the same. The window is needed only for repainting and for a
 * device context to measure with.
 */
#include "suite/skivra/Caption.h"

#include <algorithm>

#include "suite/skivra/Owners.h"

namespace skivra {
namespace {
constexpr UINT kCaptionFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;
}

void KitCaption::Release() { delete this; }

int KitCaption::Attach(HWND window) {
  window_ = IsWindow(window) ? window : nullptr;
  return window_ ? 1 : 0;
}

int KitCaption::SetRect(int left, int top, int right, int bottom) {
  rect_ = {left, top, right, bottom};
  return 1;
}

int KitCaption::SetCaption(const wchar_t* text) {
  // A null text is kept as an empty one, which neither draws nor gives a tip.
  text_ = text ? text : L"";
  if (window_) InvalidateRect(window_, nullptr, FALSE);
  return 1;
}

SIZE KitCaption::MeasureText(HDC dc) const {
  SelectObjectScope font(dc, fonts_->GetFont(1));
  SIZE size{};
  GetTextExtentPoint32W(dc, text_.c_str(), static_cast<int>(text_.size()), &size);
  return size;
}

int KitCaption::Draw(RECT* out, HDC dc, int, int, int) {
  if (!dc) return 0;
  RECT area = rect_;
  // Set before the early return, so a caller gets the whole rectangle even when there is nothing
  // to draw.
  if (out) *out = area;
  if (text_.empty() || IsRectEmpty(&area)) return 1;
  SavedDcState saved(dc);
  SelectObject(dc, fonts_->GetFont(1));
  SetBkMode(dc, TRANSPARENT);
  DrawTextW(dc, text_.c_str(), static_cast<int>(text_.size()), &area, kCaptionFormat);
  if (out) {
    SIZE size = MeasureText(dc);
    // The text is cut at the rectangle's size. In a rectangle from 0 to 100, a text 40 wide
    // reports 30 to 70, and one 150 wide reports 0 to 100.
    LONG width = std::min<LONG>(size.cx, rect_.right - rect_.left);
    LONG height = std::min<LONG>(size.cy, rect_.bottom - rect_.top);
    out->left = rect_.left + (rect_.right - rect_.left - width) / 2;
    out->top = rect_.top + (rect_.bottom - rect_.top - height) / 2;
    out->right = out->left + width;
    out->bottom = out->top + height;
  }
  return 1;
}

int KitCaption::TipAt(int x, int y, wchar_t* buffer, int capacity) {
  if (!buffer || capacity <= 0) return 0;
  buffer[0] = L'\0';
  POINT point{x, y};
  if (text_.empty() || !PtInRect(&rect_, point)) return 0;
  WindowDc dc(window_);
  if (!dc.get()) return 0;
  if (MeasureText(dc.get()).cx <= rect_.right - rect_.left) return 0;
  // One place is kept for the terminator, which copy does not write: a capacity of 10 takes at
  // most 9 characters.
  size_t count = std::min<size_t>(text_.size(), static_cast<size_t>(capacity - 1));
  text_.copy(buffer, count);
  buffer[count] = L'\0';
  return 1;
}

}  // namespace skivra
