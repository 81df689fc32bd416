/*
 * Holds one picture and draws either one state of it or the left part of its first state. Loading
 * replaces the picture and the state width together. Both drawing methods first ask for the
 * columns of a state, and a count of 0 stops them before the picture is used.
 */
#include "suite/skivra/Image.h"

#include <algorithm>

#include "suite/skivra/KitPaths.h"

namespace skivra {

int KitImage::IsEmpty() { return picture_ ? 0 : 1; }

int KitImage::GetSize(SIZE* out) {
  if (!out) return 0;
  *out = picture_ ? SIZE{picture_->width(), picture_->height()} : SIZE{0, 0};
  return picture_ ? 1 : 0;
}

int KitImage::LoadFile(const wchar_t* path, int /*flags*/) {
  std::wstring resolved = ResolveConfigPath(path);
  // The old picture is given up even when loading fails, so the object is then empty.
  picture_ = Picture::FromFile(resolved.c_str());
  stateWidth_ = 0;
  return picture_ ? 1 : 0;
}

int KitImage::LoadResource(HMODULE module, int id, const wchar_t* type, int stateWidth) {
  picture_ = Picture::FromResource(module, id, type);
  stateWidth_ = picture_ && stateWidth > 0 ? stateWidth : 0;
  return picture_ ? 1 : 0;
}

int KitImage::StateCount() const {
  if (!picture_) return 0;
  // Only whole states count: a picture 100 wide with states of 30 has 3, and the last 10 columns
  // are never drawn.
  return stateWidth_ > 0 ? std::max(1, picture_->width() / stateWidth_) : 1;
}

KitImage::Columns KitImage::StateColumns(int state) const {
  if (state < 0 || state >= StateCount()) return {0, 0};
  if (stateWidth_ <= 0) return {0, picture_->width()};
  int first = state * stateWidth_;
  // The cut matters for a picture narrower than one state: 20 columns with a state width of 30
  // give {0, 20}.
  return {first, std::min(stateWidth_, picture_->width() - first)};
}

int KitImage::DrawImageState(HDC dc, const RECT* bounds, int x, int y, int state) {
  Columns columns = StateColumns(state);
  if (columns.count <= 0) return 0;
  return picture_->Draw(dc, columns.first, columns.count, x, y, bounds) ? 1 : 0;
}

int KitImage::DrawClipped(HDC dc, const RECT* bounds, int x, int y, int width) {
  Columns columns = StateColumns(0);
  if (columns.count <= 0) return 0;
  // Nothing to show is a success; only a missing picture or a failed draw returns 0.
  if (width <= 0) return 1;
  return picture_->Draw(dc, columns.first, std::min(width, columns.count), x, y, bounds) ? 1 : 0;
}

}  // namespace skivra
