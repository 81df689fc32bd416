/*
 * Moves and resizes a window's anchored controls by the change in its client size. The object sits
 * in front of the window's procedure, sees WM_SIZE there, and compares the new size with the last
 * one it kept. For each control it remembers both the wanted and the placed rectangle, so that
 * shrinking a window and enlarging it again loses nothing.
 */
#include "suite/skivra/Layout.h"

#include <algorithm>

namespace skivra {
namespace {
constexpr int kFollowWidth = 1, kFollowHeight = 2, kKeepRight = 4, kKeepBottom = 8;
}

KitLayout* KitLayout::For(HWND window) {
  return Attachment::FindOrAttach<KitLayout>(window, kAttachmentId, [window] { return new KitLayout(window); });
}

KitLayout::KitLayout(HWND window) : Attachment(window, kAttachmentId) {
  RECT client{};
  GetClientRect(window, &client);
  // The size that the first WM_SIZE is compared with.
  client_ = {client.right, client.bottom};
}

RECT KitLayout::ChildRect(HWND child) const {
  RECT r{};
  GetWindowRect(child, &r);
  // Turns both corners from screen to client coordinates, which SetWindowPos expects for a child.
  MapWindowPoints(HWND_DESKTOP, window(), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

int KitLayout::Anchor(int controlId, int flags) {
  HWND child = GetDlgItem(window(), controlId);
  if (!child) return 0;
  RECT now = ChildRect(child);
  auto it = std::find_if(anchored_.begin(), anchored_.end(), [&](const Anchored& a) { return a.id == controlId; });
  if (it != anchored_.end()) {
    // Anchoring a control again changes only its flags; its remembered rectangles stay.
    it->flags = flags;
    return 1;
  }
  anchored_.push_back({controlId, flags, now, now});
  return 1;
}

LRESULT KitLayout::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // The anchors move the controls first, so that whatever the window's own size handler then does
  // with a control has the last word.
  if (message == WM_SIZE && wParam != SIZE_MINIMIZED) FollowSize(LOWORD(lParam), HIWORD(lParam));
  return Default(message, wParam, lParam);
}

void KitLayout::FollowSize(int width, int height) {
  int dx = width - client_.cx, dy = height - client_.cy;
  // Stored before the controls move, so the next change is counted from this size.
  client_ = {width, height};
  if (dx == 0 && dy == 0) return;
  for (Anchored& a : anchored_) {
    HWND child = GetDlgItem(window(), a.id);
    if (!child) continue;
    RECT now = ChildRect(child);
    // If someone else moved the control since, its present place becomes the new starting point.
    if (!EqualRect(&now, &a.placed)) a.wanted = now;
    // Following wins over keeping the distance when both flags are set.
    if (a.flags & kFollowWidth)
      a.wanted.right += dx;
    else if (a.flags & kKeepRight)
      OffsetRect(&a.wanted, dx, 0);
    if (a.flags & kFollowHeight)
      a.wanted.bottom += dy;
    else if (a.flags & kKeepBottom)
      OffsetRect(&a.wanted, 0, dy);
    a.placed = a.wanted;
    // Cut only in placed. A control from 10 to 60 in a window that shrinks by 70 wants its right
    // edge at -10 and is placed at 10; growing by 70 brings it back to 60, not to 80.
    a.placed.right = std::max(a.placed.right, a.placed.left);
    a.placed.bottom = std::max(a.placed.bottom, a.placed.top);
    SetWindowPos(child, nullptr, a.placed.left, a.placed.top, a.placed.right - a.placed.left,
                 a.placed.bottom - a.placed.top, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
  }
}

}  // namespace skivra
