#include "uikit/PaintPacer.h"

#include <commctrl.h>

#include "framework/Text.h"

PaintPacer::~PaintPacer() { Detach(); }

bool PaintPacer::Attach(HWND window) {
  Detach();
  if (!window || !::SetWindowSubclass(window, &PaintPacer::Proc, kSubclassId, reinterpret_cast<DWORD_PTR>(this)))
    return false;
  window_ = window;
  return true;
}

void PaintPacer::Detach() {
  if (!window_) return;
  HWND window = window_;
  SetPaced(false);
  ::KillTimer(window, kOwedPaintTimer);
  ::RemoveWindowSubclass(window, &PaintPacer::Proc, kSubclassId);
  window_ = nullptr;
}

void PaintPacer::SetPaced(bool paced) {
  if (paced_ == paced) return;
  paced_ = paced;
  if (!paced_) PaintOwed();
}

LRESULT CALLBACK PaintPacer::Proc(HWND window, UINT message, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR self) {
  auto* pacer = reinterpret_cast<PaintPacer*>(self);
  switch (message) {
    case WM_TIMER:
      if (w != kOwedPaintTimer) break;
      pacer->PaintOwed();
      return 0;
    case WM_PAINT:
      // A paint into a given device context (printing) is not the window's own repaint.
      if (w != 0 || pacer->PaintDue()) break;
      ::ValidateRect(window, nullptr);
      return 0;
    case WM_NCDESTROY:
      pacer->owed_ = false;
      pacer->Detach();
      break;
    default:
      break;
  }
  return ::DefSubclassProc(window, message, w, l);
}

bool PaintPacer::PaintDue() {
  const DWORD now = ::GetTickCount();
  const DWORD since = now - paintedAt_;
  if (paced_ && (pace_ == kHeld || since < pace_)) {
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
  paintedAt_ = ::GetTickCount() - (pace_ == kHeld ? 0 : pace_);
  fw::RedrawNow(window_);
}
