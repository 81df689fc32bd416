#pragma once
// A progress bar whose paints can be paced. Under Wine a themed bar repaints itself in full, and at
// once, for every position that moves it (the theme's picture stretched to the bar's width: about
// 9 ms a paint here), so a job that moves the bar at every item would spend most of its time
// painting it. While paced, every position is still set at once and read back as set; only a paint
// that comes within the pace of the last one is put off, and the whole bar is painted when the pace
// has passed, at the next change or by a timer of the bar's own.
#include <windows.h>

#include "framework/Controls.h"

class CPacedProgressCtrl : public fw::CProgressCtrl {
 public:
  explicit CPacedProgressCtrl(DWORD paceMilliseconds) : pace_(paceMilliseconds) {}

  // Not paced any more: a paint that was put off is done now.
  void SetPaced(bool paced);
  bool IsPaced() const { return paced_; }

 protected:
  bool OnMessage(UINT message, WPARAM w, LPARAM l, LRESULT& result) override;

 private:
  // True when the paint may go on now; otherwise it is owed and the timer will bring it.
  bool PaintDue();
  void PaintOwed();

  static constexpr UINT_PTR kOwedPaintTimer = 0x5CAA;
  const DWORD pace_;
  bool paced_ = false;
  bool owed_ = false;
  DWORD paintedAt_ = 0;
};
