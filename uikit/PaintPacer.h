#pragma once
// Puts off the paints of a window that repaints itself far more often than anything new shows.
// Under Wine a themed control repaints in full, and at once, for every change (a progress bar for
// every position that moves it, a header for its check-all square at every tick: the theme's
// picture stretched to the width, about 9 ms a paint here), so a job that changes it at every
// item would spend most of its time painting it. While paced, the window takes its changes at
// once as always; only a paint that comes within the pace of the last one is put off, and the
// whole window is painted when the pace has passed (at its next paint, or by a timer of the
// window's own) or when the pacing ends. The window keeps its style, so it stays shown and keeps
// taking input. kHeld: nothing is painted until the pacing ends.
#include <windows.h>

#include "framework/Window.h"

// The pacer sees the window's messages as the framework's message filter, not as a comctl32
// subclass: that one keeps its data in a window property, and under Wine every property read is a
// round trip to the window server, once per message (a list view asks its header for the
// columns' places many times for every row it inserts).
class PaintPacer : private fw::MessageFilter {
 public:
  static constexpr DWORD kHeld = INFINITE;

  explicit PaintPacer(DWORD paceMilliseconds) : pace_(paceMilliseconds) {}
  ~PaintPacer();
  PaintPacer(const PaintPacer&) = delete;
  PaintPacer& operator=(const PaintPacer&) = delete;

  // Takes the paints of `window` (of this thread) until it is destroyed or Detach.
  bool Attach(HWND window);
  void Detach();

  // Not paced any more: a paint that was put off is done now.
  void SetPaced(bool paced);
  bool IsPaced() const { return paced_; }

 private:
  bool FilterMessage(HWND window, UINT message, WPARAM w, LPARAM l, LRESULT& result) override;
  // True when the paint may go on now; otherwise it is owed, and the timer (if any) brings it.
  bool PaintDue();
  void PaintOwed();

  static constexpr UINT_PTR kOwedPaintTimer = 0x5CAA;
  const DWORD pace_;
  HWND window_ = nullptr;
  bool paced_ = false;
  bool owed_ = false;
  DWORD paintedAt_ = 0;
};
