// The "HyperLink" class: registered for the whole process when the kit loads, clicked like a user
// would (mouse messages), and painted into a memory bitmap.
#include <gtest/gtest.h>

#include "tests/skivra/KitFixture.h"

using namespace kittest;

namespace {

// Creates a "HyperLink" child inside a TestWindow, clicks it with posted mouse messages and has it
// paint through WM_PRINTCLIENT. The class exists only once the kit is loaded, so SetUp loads the
// kit before creating the child. Clicks come back as commands that the parent collects, and
// painting is judged by counting pixels near the link colour and the disabled text colour.
constexpr int kLinkId = 2012;

class HyperLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(LoadKit().module, nullptr);
    link_ = MakeChild(parent_.get(), L"HyperLink", L"已信任插件", kLinkId, {10, 10, 130, 30});
    ASSERT_NE(link_, nullptr);
  }

  void Click(POINT down, POINT up) {
    // The coordinates are relative to the link, which is 120 x 20, so 20, 10 is inside it and 300,
    // 10 outside.
    PostMessageW(link_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(down.x, down.y));
    PostMessageW(link_, WM_LBUTTONUP, 0, MAKELPARAM(up.x, up.y));
    // Posted messages only wait in the queue; the link sees them, and the parent gets its command,
    // while this runs.
    Pump(100);
  }
  void Click() { Click({20, 10}, {20, 10}); }

  // Pixels of the link colour and of the disabled colour after painting into a bitmap.
  std::pair<int, int> PaintedInk() {
    Dib dib(120, 20);
    SendMessageW(link_, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dib.dc()), PRF_CLIENT);
    int blue = 0, grey = 0;
    COLORREF greyText = GetSysColor(COLOR_GRAYTEXT);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 120; ++x) {
        COLORREF c = dib.At(x, y);
        if (GetBValue(c) > 150 && GetRValue(c) < 60) ++blue;
        // The tolerance of 40 is wide enough to take in a light background, so pixels close to the
        // dialog colour are left out of the count.
        if (SameColour(c, greyText, 40) && !SameColour(c, GetSysColor(COLOR_BTNFACE), 8)) ++grey;
      }
    return {blue, grey};
  }

  TestWindow parent_;
  HWND link_ = nullptr;
};

TEST_F(HyperLinkTest, IsAGlobalClassWithAHandCursor) {
  WNDCLASSEXW wc{sizeof(wc)};
  ASSERT_TRUE(GetClassInfoExW(GetModuleHandleW(nullptr), L"HyperLink", &wc));
  EXPECT_TRUE(wc.style & CS_GLOBALCLASS);
  EXPECT_EQ(wc.hCursor, LoadCursorW(nullptr, IDC_HAND));
}

TEST_F(HyperLinkTest, ClickSendsOneCommandOnlyWhileEnabled) {
  Click();
  ASSERT_EQ(parent_.commands.size(), 1u);
  EXPECT_EQ(parent_.commands[0].id, kLinkId);
  EXPECT_EQ(parent_.commands[0].code, 0);
  EXPECT_EQ(parent_.commands[0].from, link_);

  Click({20, 10}, {300, 10});  // released outside
  EXPECT_EQ(parent_.commands.size(), 1u);

  // Posted mouse messages reach a disabled window too, since the system's own input routing is
  // bypassed. The link itself has to ignore them.
  EnableWindow(link_, FALSE);
  Click();
  EXPECT_EQ(parent_.commands.size(), 1u);

  EnableWindow(link_, TRUE);
  Click();
  EXPECT_EQ(parent_.commands.size(), 2u);
}

TEST_F(HyperLinkTest, TextRoundTripsAndPaintsBlueOrGrey) {
  SetWindowTextW(link_, L"举报恶意软件");
  EXPECT_EQ(WindowText(link_), L"举报恶意软件");

  auto [blue, grey] = PaintedInk();
  EXPECT_GT(blue, 20);
  EnableWindow(link_, FALSE);
  auto [blueDisabled, greyDisabled] = PaintedInk();
  EXPECT_EQ(blueDisabled, 0);
  EXPECT_GT(greyDisabled, 20);
  (void)grey;
}

TEST_F(HyperLinkTest, BackgroundIsTheParentsStaticBackground) {
  parent_.staticBackground = RGB(250, 200, 10);
  // Starts black, so the parent's colour in a corner away from the text can only come from the
  // link's painting.
  Dib dib(120, 20, RGB(0, 0, 0));
  SendMessageW(link_, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dib.dc()), PRF_CLIENT);
  EXPECT_TRUE(SameColour(dib.At(118, 1), RGB(250, 200, 10), 0));
}

}  // namespace
