// The picture button and the off-screen context on real windows, with the suite's UI kit beside
// the test program: states of the start button's strip, the drawn look without a picture, the
// click rule with real mouse messages, focus loss and the caption's rectangle.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "framework/Handles.h"
#include "framework/Window.h"
#include "resources/resource.h"
#include "services/SuiteServices.h"
#include "tests/support/Canvas.h"
#include "uikit/BitmapButton.h"
#include "uikit/MemoryDC.h"

namespace {

constexpr int kButtonId = IDC_PAGE_START;

// A top-level window whose commands are recorded. One for the whole program: under Wine without a
// window manager, taking a visible top-level window down costs seconds.
class Parent : public fw::CWnd {
 public:
  struct Command {
    WPARAM w;
    LPARAM l;
  };
  std::vector<Command> commands;

  Parent() {
    HWND w = ::CreateWindowExW(0, L"STATIC", L"parent", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 10, 10, 400, 200,
                               nullptr, nullptr, nullptr, nullptr);
    Subclass(w);
  }

 protected:
  bool OnMessage(UINT message, WPARAM w, LPARAM l, LRESULT& result) override {
    if (message == WM_COMMAND) {
      commands.push_back({w, l});
      result = 0;
      return true;
    }
    return false;
  }
};

using testsupport::Canvas;

LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

Parent& SharedParent() {
  static Parent* parent = new Parent;
  return *parent;
}

class ButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    parent.commands.clear();
    ASSERT_NE(services::Kit(), nullptr) << "Skivra.dll beside the test program";
    ASSERT_NE(services::Kit2(), nullptr);
    original = ::CreateWindowExW(0, L"BUTTON", L"开始扫描", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | 0x40, 20, 30, 195,
                                 60, parent.Hwnd(), reinterpret_cast<HMENU>(kButtonId), nullptr, nullptr);
    ASSERT_NE(original, nullptr);
  }

  // The state of the start button's strip that a painted button shows.
  int ShownState() {
    Canvas shown(195, 60);
    button.Paint(shown.dc());
    KitImage strip = KitImage::Create();
    EXPECT_TRUE(strip->LoadResource(::GetModuleHandleW(nullptr), IDR_START_BUTTON_PNG, kPngResourceType, 195));
    // Points away from the caption, where the three states differ.
    const POINT points[] = {{5, 5}, {100, 3}, {10, 50}};
    for (int state = 0; state < 3; ++state) {
      Canvas reference(195, 60);
      RECT r{0, 0, 195, 60};
      reference.Fill(RGB(255, 255, 255), r);
      strip->DrawImageState(reference.dc(), &r, 0, 0, state);
      bool same = true;
      for (POINT p : points) same = same && shown.At(p.x, p.y) == reference.At(p.x, p.y);
      if (same) return state;
    }
    return -1;
  }

  void TearDown() override {
    if (::IsWindow(original)) ::DestroyWindow(original);
  }

  Parent& parent = SharedParent();
  HWND original = nullptr;
  CBitmapButtonEx button;
};

TEST(MemoryDC, CopiesItsRectangleBackInOneGo) {
  Canvas target(100, 80);
  target.Fill(RGB(0, 0, 255), RECT{0, 0, 100, 80});
  {
    CMemoryDC memory(target.dc(), RECT{20, 10, 60, 40});
    // Drawn in the target's coordinates; nothing reaches the target before the end.
    fw::Brush red(::CreateSolidBrush(RGB(255, 0, 0)));
    RECT inside{20, 10, 60, 40};
    ::FillRect(memory, &inside, red.get());
    EXPECT_EQ(target.At(30, 20), RGB(0, 0, 255));
  }
  EXPECT_EQ(target.At(20, 10), RGB(255, 0, 0));
  EXPECT_EQ(target.At(59, 39), RGB(255, 0, 0));
  EXPECT_EQ(target.At(60, 40), RGB(0, 0, 255));
  EXPECT_EQ(target.At(19, 10), RGB(0, 0, 255));
}

TEST_F(ButtonTest, ReplacesTheControlInPlace) {
  HWND w = button.ReplaceControl(original);
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(::IsWindow(original));
  EXPECT_EQ(::GetDlgItem(parent.Hwnd(), kButtonId), w);
  EXPECT_EQ(::GetParent(w), parent.Hwnd());
  RECT r = button.RectInParent();
  EXPECT_EQ(r.left, 20);
  EXPECT_EQ(r.top, 30);
  EXPECT_EQ(r.right - r.left, 195);
  EXPECT_EQ(r.bottom - r.top, 60);
  EXPECT_EQ(button.Style() & 0xFFFF, static_cast<DWORD>(BS_PUSHBUTTON | 0x40));
  EXPECT_TRUE(button.GetText().empty()) << "the caption object carries the text";

  EXPECT_EQ(button.ReplaceControl(nullptr), nullptr);
  CBitmapButtonEx other;
  EXPECT_EQ(other.ReplaceControl(reinterpret_cast<HWND>(0x1234)), nullptr);
}

TEST_F(ButtonTest, StripStatesFollowHoverAndPress) {
  ASSERT_TRUE(button.ReplaceControl(original));
  button.LoadStatePicture(IDR_START_BUTTON_PNG, 3, 195, kPngResourceType);
  ASSERT_TRUE(button.HasStatePicture());
  EXPECT_EQ(ShownState(), 0);

  button.Send(WM_MOUSEMOVE, 0, At(50, 30));
  EXPECT_TRUE(button.IsHovered());
  EXPECT_EQ(::GetCapture(), button.Hwnd());
  EXPECT_EQ(ShownState(), 1);

  button.Send(WM_LBUTTONDOWN, MK_LBUTTON, At(50, 30));
  EXPECT_TRUE(button.IsPressed());
  EXPECT_EQ(ShownState(), 2);

  button.Send(WM_LBUTTONUP, 0, At(50, 30));
  ASSERT_EQ(parent.commands.size(), 1u) << "one command for one click";
  EXPECT_EQ(parent.commands[0].w, static_cast<WPARAM>(MAKEWPARAM(kButtonId, 0)));
  EXPECT_EQ(parent.commands[0].l, 0);
  EXPECT_EQ(::GetCapture(), nullptr);
  EXPECT_EQ(ShownState(), 0) << "normal after a click until the mouse moves";

  button.Send(WM_MOUSEMOVE, 0, At(51, 30));
  EXPECT_EQ(ShownState(), 1);
  // Caption rectangle with a picture: the gap once.
  EXPECT_EQ(button.CaptionRect().left, 40);
}

TEST_F(ButtonTest, ReleaseOutsideSendsNothing) {
  ASSERT_TRUE(button.ReplaceControl(original));
  button.Send(WM_MOUSEMOVE, 0, At(50, 30));
  button.Send(WM_LBUTTONDOWN, MK_LBUTTON, At(50, 30));
  // Dragged out while pressed: the button keeps the mouse and stays pressed.
  button.Send(WM_MOUSEMOVE, MK_LBUTTON, At(300, 30));
  EXPECT_TRUE(button.IsPressed());
  EXPECT_EQ(::GetCapture(), button.Hwnd());
  button.Send(WM_LBUTTONUP, 0, At(300, 30));
  EXPECT_TRUE(parent.commands.empty());
  EXPECT_FALSE(button.IsPressed());
  EXPECT_FALSE(button.IsHovered());

  // A release without a hover before it (no capture) sends nothing either.
  button.Send(WM_LBUTTONDOWN, MK_LBUTTON, At(50, 30));
  button.Send(WM_LBUTTONUP, 0, At(50, 30));
  EXPECT_TRUE(parent.commands.empty());

  // Leaving without a press gives the mouse back.
  button.Send(WM_MOUSEMOVE, 0, At(50, 30));
  button.Send(WM_MOUSEMOVE, 0, At(-5, 30));
  EXPECT_FALSE(button.IsHovered());
  EXPECT_EQ(::GetCapture(), nullptr);
}

TEST_F(ButtonTest, FocusLossClearsTheLook) {
  ASSERT_TRUE(button.ReplaceControl(original));
  button.Send(WM_MOUSEMOVE, 0, At(50, 30));
  button.Send(WM_LBUTTONDOWN, MK_LBUTTON, At(50, 30));
  button.Send(WM_KILLFOCUS);
  EXPECT_FALSE(button.IsPressed());
  EXPECT_FALSE(button.IsHovered());
  EXPECT_EQ(::GetCapture(), nullptr);
  button.Send(WM_LBUTTONUP, 0, At(50, 30));
  EXPECT_TRUE(parent.commands.empty());
}

TEST_F(ButtonTest, DrawnLookWithoutAPicture) {
  ASSERT_TRUE(button.ReplaceControl(original));
  button.LoadStatePicture(9999, 3, 195, kPngResourceType);
  EXPECT_FALSE(button.HasStatePicture()) << "a missing resource leaves the drawn look";

  Canvas canvas(195, 60);
  button.Paint(canvas.dc());
  EXPECT_EQ(canvas.At(0, 30), RGB(220, 234, 240)) << "outline";
  EXPECT_EQ(canvas.At(20, 30), RGB(255, 255, 255));
  EXPECT_EQ(button.CaptionRect().left, 80) << "the gap is left twice without a picture";

  button.Send(WM_MOUSEMOVE, 0, At(50, 30));
  button.Paint(canvas.dc());
  EXPECT_EQ(canvas.At(20, 30), RGB(128, 128, 255));
  button.Send(WM_LBUTTONDOWN, MK_LBUTTON, At(50, 30));
  button.Paint(canvas.dc());
  EXPECT_EQ(canvas.At(20, 30), RGB(128, 255, 255));
  button.Send(WM_LBUTTONUP, 0, At(50, 30));
  EXPECT_EQ(parent.commands.size(), 1u) << "clicks work without a picture";
}

TEST_F(ButtonTest, CaptionIsDrawnAndOfferedAsTip) {
  ASSERT_TRUE(button.ReplaceControl(original));
  Canvas canvas(195, 60);
  button.Paint(canvas.dc());
  // The caption is drawn somewhere right of the gap, in the kit's text colour over white.
  int inked = 0;
  for (int x = 0; x < 195; ++x)
    for (int y = 10; y < 50; ++y)
      if (canvas.At(x, y) != RGB(255, 255, 255) && canvas.At(x, y) != RGB(220, 234, 240)) {
        ++inked;
        EXPECT_GE(x, 80);
      }
  EXPECT_GT(inked, 20);

  // A caption too wide for the button is its tip.
  const std::wstring wide(60, L'宽');
  button.SetCaption(wide);
  button.Paint(canvas.dc());
  button.Send(WM_MOUSEMOVE, 0, At(100, 30));
  EXPECT_TRUE(button.LastTip().empty()) << "the first move only hovers";
  button.Send(WM_MOUSEMOVE, 0, At(101, 30));
  EXPECT_EQ(button.LastTip(), wide);
  button.Send(WM_MOUSEMOVE, 0, At(500, 30));
  EXPECT_TRUE(button.LastTip().empty());
}

TEST_F(ButtonTest, MessagesAnsweredByTheButton) {
  ASSERT_TRUE(button.SubclassDlgItem(kButtonId, parent.Hwnd()));
  EXPECT_EQ(button.Send(WM_ERASEBKGND, reinterpret_cast<WPARAM>(::GetDC(button.Hwnd()))), 1);
  EXPECT_EQ(button.Send(CBitmapButtonEx::kIgnoredMessage, 1, 2), 0);
  EXPECT_EQ(CBitmapButtonEx::kIgnoredMessage, 2024u);
  EXPECT_EQ(button.Send(WM_SETCURSOR, reinterpret_cast<WPARAM>(button.Hwnd()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
            TRUE);
  // A click on a subclassed button also reaches the parent.
  button.Send(WM_MOUSEMOVE, 0, At(50, 30));
  button.Send(WM_LBUTTONDOWN, MK_LBUTTON, At(50, 30));
  button.Send(WM_LBUTTONUP, 0, At(50, 30));
  EXPECT_EQ(parent.commands.size(), 1u);
}

}  // namespace
