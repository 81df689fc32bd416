#include "uikit/PacedProgressCtrl.h"

void CPacedProgressCtrl::SetPaced(bool paced) {
  if (paced_ == paced) return;
  paced_ = paced;
  if (!paced_) PaintOwed();
}

bool CPacedProgressCtrl::OnMessage(UINT message, WPARAM w, LPARAM l, LRESULT& result) {
  if (message == WM_TIMER && w == kOwedPaintTimer) {
    PaintOwed();
    result = 0;
    return true;
  }
  // A paint into a given device context (printing) is not the bar's own repaint.
  if (message != WM_PAINT || w != 0 || PaintDue()) return CProgressCtrl::OnMessage(message, w, l, result);
  ::ValidateRect(hwnd_, nullptr);
  result = 0;
  return true;
}

bool CPacedProgressCtrl::PaintDue() {
  const DWORD now = ::GetTickCount();
  const DWORD since = now - paintedAt_;
  if (paced_ && since < pace_) {
    if (!owed_) {
      owed_ = true;
      ::SetTimer(hwnd_, kOwedPaintTimer, pace_ - since, nullptr);
    }
    return false;
  }
  paintedAt_ = now;
  if (owed_) {
    // Only the last change is invalid now; what the changes put off left is painted with it.
    owed_ = false;
    ::KillTimer(hwnd_, kOwedPaintTimer);
    ::InvalidateRect(hwnd_, nullptr, TRUE);
  }
  return true;
}

void CPacedProgressCtrl::PaintOwed() {
  if (!owed_ || !IsWindow()) return;
  ::KillTimer(hwnd_, kOwedPaintTimer);
  owed_ = false;
  paintedAt_ = ::GetTickCount() - pace_;
  RedrawNow();
}
