// The paint pacer on a real progress bar: every change is taken at once, paints within the pace of
// the last one are put off, the owed paint covers the whole window and comes by the window's own
// timer, a held window paints nothing until the hold ends and stays shown meanwhile, and ending the
// pacing paints what is owed at once.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "uikit/PaintPacer.h"

namespace {

constexpr DWORD kPace = 70;

// The paints that reach the bar's own procedure (the recorder sits below the pacer), with the
// region they paint.
struct PaintRecord {
  struct Paint {
    DWORD at;
    RECT region;
  };
  std::vector<Paint> paints;

  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR self) {
    if (message == WM_PAINT && w == 0) {
      Paint p{::GetTickCount(), {}};
      ::GetUpdateRect(window, &p.region, FALSE);
      reinterpret_cast<PaintRecord*>(self)->paints.push_back(p);
    }
    return ::DefSubclassProc(window, message, w, l);
  }
};

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 10000) {
  const DWORD start = ::GetTickCount();
  while (!done()) {
    if (::GetTickCount() - start > timeoutMs) return false;
    MSG m;
    while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&m);
    ::Sleep(1);
  }
  return true;
}

class PaintPacerTest : public ::testing::Test {
 protected:
  void Make(DWORD pace) {
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_PROGRESS_CLASS};
    ::InitCommonControlsEx(&controls);
    frame_ = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 10, 10, 600, 60, nullptr, nullptr,
                               nullptr, nullptr);
    ASSERT_NE(frame_, nullptr);
    bar_ = ::CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD | WS_VISIBLE, 10, 10, 548, 14, frame_, nullptr,
                             nullptr, nullptr);
    ASSERT_NE(bar_, nullptr);
    ::SendMessageW(bar_, PBM_SETRANGE32, 0, 100);
    ::GetClientRect(bar_, &whole_);
    ASSERT_TRUE(::SetWindowSubclass(bar_, &PaintRecord::Proc, 1, reinterpret_cast<DWORD_PTR>(&record_)));
    pacer_ = std::make_unique<PaintPacer>(pace);
    ASSERT_TRUE(pacer_->Attach(bar_));
    ::UpdateWindow(frame_);
    ASSERT_TRUE(PumpUntil([&] { return !::GetUpdateRect(bar_, nullptr, FALSE); }));
    record_.paints.clear();
  }
  void TearDown() override {
    if (frame_) ::DestroyWindow(frame_);
  }
  void SetPos(int pos) { ::SendMessageW(bar_, PBM_SETPOS, static_cast<WPARAM>(pos), 0); }
  int Pos() const { return static_cast<int>(::SendMessageW(bar_, PBM_GETPOS, 0, 0)); }
  size_t Painted() const { return record_.paints.size(); }
  bool Whole(const RECT& r) const { return ::EqualRect(&r, &whole_) != FALSE; }
  // Moves the bar until a move is put off (with paces of ours, the first or one soon after).
  int MoveUntilPutOff(int pos) {
    size_t before = 0;
    do {
      before = Painted();
      SetPos(++pos);
    } while (Painted() > before && pos < 100);
    EXPECT_EQ(Painted(), before) << "no move was put off";
    return pos;
  }

  HWND frame_ = nullptr;
  HWND bar_ = nullptr;
  RECT whole_{};
  PaintRecord record_;
  std::unique_ptr<PaintPacer> pacer_;
};

TEST_F(PaintPacerTest, UnpacedEveryMoveIsPaintedAtOnce) {
  Make(kPace);
  for (int pos = 1; pos <= 5; ++pos) {
    SetPos(pos * 10);
    EXPECT_EQ(Painted(), static_cast<size_t>(pos)) << "position " << pos * 10;
  }
}

TEST_F(PaintPacerTest, PacedPaintsKeepThePaceAndTheLastChangeIsPaintedWhole) {
  Make(kPace);
  pacer_->SetPaced(true);
  DWORD lastSet = 0;
  for (int pos = 1; pos <= 40; ++pos) {
    SetPos(pos * 2);
    lastSet = ::GetTickCount();
    EXPECT_EQ(Pos(), pos * 2) << "the position is set at once, painted or not";
  }
  // The owed paint comes by the bar's own timer, with nothing else happening. The pace runs from
  // the set-up's own paint of the bar, which may put off the first move too.
  ASSERT_TRUE(PumpUntil([&] {
    return Painted() > 0 && record_.paints.back().at >= lastSet && !::GetUpdateRect(bar_, nullptr, FALSE);
  }));
  for (size_t i = 1; i < Painted(); ++i) {
    EXPECT_GE(record_.paints[i].at - record_.paints[i - 1].at, kPace) << "paints " << i - 1 << " and " << i;
    EXPECT_TRUE(Whole(record_.paints[i].region)) << "a paint after put-off ones covers the whole bar: " << i;
  }
  EXPECT_LT(Painted(), 40u);
  const size_t painted = Painted();
  PumpUntil([] { return false; }, 3 * kPace);
  EXPECT_EQ(Painted(), painted) << "nothing more was owed";
}

TEST_F(PaintPacerTest, EndingThePacePaintsWhatIsOwedAtOnce) {
  Make(kPace);
  pacer_->SetPaced(true);
  const int pos = MoveUntilPutOff(0);
  const size_t before = Painted();
  pacer_->SetPaced(false);
  ASSERT_EQ(Painted(), before + 1);
  EXPECT_TRUE(Whole(record_.paints.back().region));
  EXPECT_EQ(Pos(), pos);
  SetPos(pos + 1);
  EXPECT_EQ(Painted(), before + 2) << "unpaced again: painted at once";
}

TEST_F(PaintPacerTest, HeldWindowPaintsNothingUntilTheHoldEndsAndStaysShown) {
  Make(PaintPacer::kHeld);
  pacer_->SetPaced(true);
  for (int pos = 1; pos <= 10; ++pos) SetPos(pos * 5);
  PumpUntil([] { return false; }, 3 * kPace);
  EXPECT_EQ(Painted(), 0u);
  EXPECT_TRUE(::IsWindowVisible(bar_)) << "a held window keeps its style and takes input";
  EXPECT_EQ(Pos(), 50);
  pacer_->SetPaced(false);
  ASSERT_EQ(Painted(), 1u);
  EXPECT_TRUE(Whole(record_.paints[0].region));
}

TEST_F(PaintPacerTest, DestroyedWindowLeavesThePacerDetached) {
  Make(kPace);
  pacer_->SetPaced(true);
  MoveUntilPutOff(0);
  ::DestroyWindow(frame_);
  frame_ = nullptr;
  pacer_->SetPaced(false);  // owes nothing to a window that is gone
  pacer_.reset();
  EXPECT_FALSE(::IsWindow(bar_));
}

}  // namespace
