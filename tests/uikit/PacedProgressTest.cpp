// The paced progress bar on a real window: every position is set at once, paints within the pace
// of the last one are put off, the owed paint covers the whole bar and comes by the bar's own
// timer, and leaving the pacing paints what is owed at once.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "uikit/PacedProgressCtrl.h"

namespace {

constexpr DWORD kPace = 70;

// The paints that reached the bar's own procedure, with the region they painted.
class RecordedBar : public CPacedProgressCtrl {
 public:
  RecordedBar() : CPacedProgressCtrl(kPace) {}
  struct Paint {
    DWORD at;
    RECT region;
  };
  std::vector<Paint> paints;

 protected:
  bool OnMessage(UINT message, WPARAM w, LPARAM l, LRESULT& result) override {
    const bool handled = CPacedProgressCtrl::OnMessage(message, w, l, result);
    if (message == WM_PAINT && !handled) {
      Paint p{::GetTickCount(), {}};
      ::GetUpdateRect(hwnd_, &p.region, FALSE);
      paints.push_back(p);
    }
    return handled;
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

class PacedProgressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_PROGRESS_CLASS};
    ::InitCommonControlsEx(&controls);
    frame_ = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 10, 10, 600, 60, nullptr, nullptr,
                               nullptr, nullptr);
    ASSERT_NE(frame_, nullptr);
    HWND bar = ::CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD | WS_VISIBLE, 10, 10, 548, 14, frame_, nullptr,
                                 nullptr, nullptr);
    ASSERT_TRUE(bar_.Subclass(bar));
    bar_.SetRange(0, 100);
    ::UpdateWindow(frame_);
    ::GetClientRect(bar, &whole_);
    ASSERT_TRUE(PumpUntil([&] { return !::GetUpdateRect(bar_.Hwnd(), nullptr, FALSE); }));
    bar_.paints.clear();
  }
  void TearDown() override {
    if (frame_) ::DestroyWindow(frame_);
  }
  bool Whole(const RECT& r) const { return ::EqualRect(&r, &whole_) != FALSE; }

  HWND frame_ = nullptr;
  RecordedBar bar_;
  RECT whole_{};
};

TEST_F(PacedProgressTest, UnpacedEveryMoveIsPaintedAtOnce) {
  for (int pos = 1; pos <= 5; ++pos) {
    bar_.SetPos(pos * 10);
    EXPECT_EQ(bar_.paints.size(), static_cast<size_t>(pos)) << "position " << pos * 10;
  }
}

TEST_F(PacedProgressTest, PacedPaintsKeepThePaceAndTheLastPositionIsPaintedWhole) {
  bar_.SetPaced(true);
  DWORD lastSet = 0;
  for (int pos = 1; pos <= 40; ++pos) {
    bar_.SetPos(pos * 2);
    lastSet = ::GetTickCount();
    EXPECT_EQ(bar_.GetPos(), pos * 2) << "the position is set at once, painted or not";
  }
  // The owed paint comes by the bar's own timer, with nothing else happening.
  ASSERT_TRUE(PumpUntil([&] {
    return !bar_.paints.empty() && bar_.paints.back().at >= lastSet && !::GetUpdateRect(bar_.Hwnd(), nullptr, FALSE);
  }));
  // The pace runs from the set-up's own paint of the bar, which may put off the first move too.
  for (size_t i = 1; i < bar_.paints.size(); ++i) {
    EXPECT_GE(bar_.paints[i].at - bar_.paints[i - 1].at, kPace) << "paints " << i - 1 << " and " << i;
    EXPECT_TRUE(Whole(bar_.paints[i].region)) << "a paint after put-off ones covers the whole bar: paint " << i;
  }
  const size_t painted = bar_.paints.size();
  EXPECT_LT(painted, 40u);
  // Nothing more is owed.
  ::Sleep(2 * kPace);
  PumpUntil([] { return false; }, 2 * kPace);
  EXPECT_EQ(bar_.paints.size(), painted);
}

TEST_F(PacedProgressTest, LeavingThePacePaintsWhatIsOwedAtOnce) {
  bar_.SetPaced(true);
  // Moves until one is put off (the first comes within the pace of the one before on any machine).
  int pos = 0;
  size_t before = 0;
  do {
    before = bar_.paints.size();
    bar_.SetPos(++pos);
  } while (bar_.paints.size() > before && pos < 100);
  ASSERT_EQ(bar_.paints.size(), before) << "no move was put off";
  bar_.SetPaced(false);
  ASSERT_EQ(bar_.paints.size(), before + 1);
  EXPECT_TRUE(Whole(bar_.paints.back().region));
  EXPECT_EQ(bar_.GetPos(), pos);
  bar_.SetPos(pos + 1);
  EXPECT_EQ(bar_.paints.size(), before + 2) << "unpaced again: painted at once";
}

}  // namespace
