/*
 * Filters one window's messages and swallows a WM_PAINT that comes too soon after the last one,
 * noting it as owed. The debt is settled by a later WM_PAINT, by the timer or by the end of
 * pacing, whichever comes first. Destroying the window cancels it.
 */
#include "uikit/PaintPacer.h"

#include "framework/Text.h"

PaintPacer::~PaintPacer() { Detach(); }

bool PaintPacer::Attach(HWND window) {
  Detach();
  if (!window || !fw::SetMessageFilter(window, this)) return false;
  window_ = window;
  return true;
}

void PaintPacer::Detach() {
  if (!window_) return;
  HWND window = window_;
  // Must run while window_ is still set, because PaintOwed does nothing without it.
  SetPaced(false);
  ::KillTimer(window, kOwedPaintTimer);
  fw::SetMessageFilter(window, nullptr);
  window_ = nullptr;
}

void PaintPacer::SetPaced(bool paced) {
  if (paced_ == paced) return;
  paced_ = paced;
  if (!paced_) PaintOwed();
}

bool PaintPacer::FilterMessage(HWND window, UINT message, WPARAM w, LPARAM, LRESULT& result) {
  switch (message) {
    case WM_TIMER:
      if (w != kOwedPaintTimer) return false;
      PaintOwed();
      result = 0;
      return true;
    case WM_PAINT:
      // A paint into a given device context (printing) is not the window's own repaint.
      if (w != 0 || PaintDue()) return false;
      ::ValidateRect(window, nullptr);
      result = 0;
      return true;
    case WM_NCDESTROY:
      // Cleared first so that Detach does not redraw a window being destroyed.
      owed_ = false;
      Detach();
      return false;
    default:
      return false;
  }
}

bool PaintPacer::PaintDue() {
  const DWORD now = ::GetTickCount();
  const DWORD since = now - paintedAt_;
  if (paced_ && (pace_ == kHeld || since < pace_)) {
    // Only the first put-off paint starts the timer, so steady changes cannot keep postponing it:
    // with pace 100 and since 30 it is set for 70 ms.
    if (!owed_) {
      owed_ = true;
      if (pace_ != kHeld) ::SetTimer(window_, kOwedPaintTimer, pace_ - since, nullptr);
    }
    return false;
  }
  paintedAt_ = now;
  if (owed_) {
    // Only the last change is invalid now; what the changes put off left is painted with it.
    owed_ = false;
    ::KillTimer(window_, kOwedPaintTimer);
    ::InvalidateRect(window_, nullptr, TRUE);
  }
  return true;
}

void PaintPacer::PaintOwed() {
  if (!owed_ || !window_) return;
  ::KillTimer(window_, kOwedPaintTimer);
  owed_ = false;
  // Backdated by the pace so that the WM_PAINT from RedrawNow passes PaintDue even while paced.
  paintedAt_ = ::GetTickCount() - (pace_ == kHeld ? 0 : pace_);
  fw::RedrawNow(window_);
}
