// Layout objects (anchors follow a real window's resizing), skin objects (settings and the rich
// title) and the kit's records of pages and skinning.
#include <gtest/gtest.h>

#include "tests/skivra/KitFixture.h"

#include <commctrl.h>

using namespace kittest;

// Found by argument lookup, so beside RECT in the global namespace.
static bool operator==(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != FALSE; }
// Lets a failed comparison print the coordinates instead of raw bytes. GoogleTest finds it by
// argument lookup too, so it has to stay in the global namespace.
static std::ostream& operator<<(std::ostream& out, const RECT& r) {
  return out << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "}";
}

namespace {

void Resize(HWND window, int width, int height) {
  // The size messages are handled before this returns, because the window belongs to the calling
  // thread. The tests can therefore measure the children straight away.
  SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

struct AnchorCase {
  int id;
  // Bits that add up: 1 stretches with the window's width, 2 with its height, 4 shifts with the
  // width and 8 with the height. For example 6 = 2 + 4 turns 20,30,120,60 into 120,30,220,120:
  // moved right by 100 and made 60 taller.
  int flags;
  RECT grown;  // after the window grew by 100 x 60 from 400 x 300
};
// Every control starts at this same place. They overlap, which does not matter because only their
// rectangles are read.
const RECT kStart{20, 30, 120, 60};
const AnchorCase kAnchorCases[] = {
    {101, 0, {20, 30, 120, 60}},     {102, 1, {20, 30, 220, 60}},  {103, 2, {20, 30, 120, 120}},
    {104, 4, {120, 30, 220, 60}},    {105, 8, {20, 90, 120, 120}}, {106, 3, {20, 30, 220, 120}},
    {107, 12, {120, 90, 220, 120}},  {108, 6, {120, 30, 220, 120}},
};

TEST(KitLayout, AnchoredControlsFollowTheWindowsSize) {
  TestWindow window(400, 300);
  for (const AnchorCase& c : kAnchorCases) ASSERT_NE(MakeChild(window.get(), L"STATIC", L"", c.id, kStart), nullptr);
  IKitLayout* layout = LoadKit().kit->GetLayout(window.get());
  ASSERT_NE(layout, nullptr);
  // One layout belongs to each window, so asking again must return the object that already holds
  // the anchors.
  EXPECT_EQ(LoadKit().kit->GetLayout(window.get()), layout);
  for (const AnchorCase& c : kAnchorCases) EXPECT_NE(layout->Anchor(c.id, c.flags), 0);
  EXPECT_EQ(layout->Anchor(2004, 12), 0) << "a control the window lacks is accepted and ignored";

  Resize(window.get(), 500, 360);
  for (const AnchorCase& c : kAnchorCases) EXPECT_EQ(ChildRect(GetDlgItem(window.get(), c.id)), c.grown) << c.id;

  // Shrinking below the controls' sizes cuts them at zero; growing back restores them exactly.
  Resize(window.get(), 100, 100);
  // Control 102 stretches with the width. The window is now 300 narrower than at the start, so its
  // width of 100 would become -200 and is held at zero.
  RECT squeezed = ChildRect(GetDlgItem(window.get(), 102));
  EXPECT_EQ(squeezed.right, squeezed.left);
  Resize(window.get(), 500, 360);
  // This holds only if positions are worked out from remembered distances. Working from the
  // squeezed rectangles would lose the original widths.
  for (const AnchorCase& c : kAnchorCases) EXPECT_EQ(ChildRect(GetDlgItem(window.get(), c.id)), c.grown) << c.id;
}

TEST(KitLayout, AControlItsOwnerMovedFollowsFromWhereItIs) {
  TestWindow window(400, 300);
  HWND child = MakeChild(window.get(), L"STATIC", L"", 104, kStart);
  IKitLayout* layout = LoadKit().kit->GetLayout(window.get());
  ASSERT_NE(layout, nullptr);
  layout->Anchor(104, 4);
  // Moved after it was anchored, so the layout has to notice the new place. The window then grows
  // by 10, and the child shifts from 300 to 310 and keeps its size of 50 x 20.
  MoveWindow(child, 300, 40, 50, 20, FALSE);
  Resize(window.get(), 410, 300);
  EXPECT_EQ(ChildRect(child), (RECT{310, 40, 360, 60}));
}

TEST(KitLayout, NoLayoutForWhatIsNotAWindow) {
  EXPECT_EQ(LoadKit().kit->GetLayout(nullptr), nullptr);
  // Outlives the inner scope on purpose: once that window is destroyed the handle is stale, and
  // the kit must not return the layout it had made for it.
  HWND gone;
  {
    TestWindow window;
    gone = window.get();
    ASSERT_NE(LoadKit().kit->GetLayout(gone), nullptr);
  }
  EXPECT_EQ(LoadKit().kit->GetLayout(gone), nullptr);
}

class SkinTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(LoadKit().kit, nullptr); }

  IKitSkin* Skin(HWND window, int kind) {
    IKitSkin* skin = nullptr;
    // GetSkinObject returns 0 for success, whereas calls such as Anchor and RegisterPage return
    // non-zero. The check cannot be an ASSERT, because those need a function that returns void.
    EXPECT_EQ(LoadKit().kit->GetSkinObject(window, kind, &skin), 0);
    return skin;
  }
  SkivraWindowRecord Query(HWND window) {
    SkivraWindowRecord record{};
    LoadKit().queryWindow(window, &record);
    return record;
  }
  // Pixels of ink the title paints into a white-backed bitmap.
  int TitleInk(HWND title) {
    Dib dib(300, 24);
    // Painting on request into a given DC needs no visible window, so the ink can be counted
    // without showing anything.
    SendMessageW(title, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dib.dc()), PRF_CLIENT);
    return dib.CountOther(RGB(255, 255, 255), {0, 0, 300, 24});
  }

  TestWindow window_{400, 100};
};

TEST_F(SkinTest, OneObjectPerWindowAndKind) {
  HWND title = MakeChild(window_.get(), L"STATIC", L"", 2001, {10, 10, 300, 30});
  // Kind 10701 is the rich title and kind 10000 the settings object. One window can have both, as
  // separate objects.
  IKitSkin* rich = Skin(title, 10701);
  ASSERT_NE(rich, nullptr);
  EXPECT_EQ(Skin(title, 10701), rich);
  IKitSkin* settings = Skin(title, 10000);
  ASSERT_NE(settings, nullptr);
  EXPECT_NE(static_cast<void*>(settings), static_cast<void*>(rich));

  // Starts as a non-null dummy so that the next check proves an unknown kind clears the caller's
  // pointer.
  IKitSkin* none = reinterpret_cast<IKitSkin*>(1);
  EXPECT_NE(LoadKit().kit->GetSkinObject(title, 42, &none), 0);
  EXPECT_EQ(none, nullptr);
  EXPECT_NE(LoadKit().kit->GetSkinObject(nullptr, 10701, &none), 0);
  EXPECT_NE(LoadKit().kit->GetSkinObject(title, 10701, nullptr), 0);
}

TEST_F(SkinTest, RichTitleShowsMarkedTextAndKeepsThePlainText) {
  // TitleInk counts every pixel that is not white. With any other background the whole title would
  // count as ink.
  window_.staticBackground = RGB(255, 255, 255);
  HWND title = MakeChild(window_.get(), L"STATIC", L"TitleInfo", 2001, {10, 10, 310, 34});
  HWND plain = MakeChild(window_.get(), L"STATIC", L"", 2002, {10, 40, 310, 64});
  IKitSkin* rich = Skin(title, 10701);
  IKitSkin* other = Skin(plain, 10701);
  ASSERT_NE(rich, nullptr);
  ASSERT_NE(other, nullptr);
  EXPECT_NE(rich->SetValue(1), 0);
  other->SetValue(1);
  // Both titles show the same characters, but this one has its first four in bold at size 10, so
  // any difference in ink comes from the marks.
  ASSERT_NE(rich->SetText(L"[.]bold=true;size=10[/.]扫描完成[.]bold=false;size=9[/.]，共发现 3 个插件"), 0);
  other->SetText(L"扫描完成，共发现 3 个插件");
  // The window text holds the characters without the marks, so whoever reads the title gets plain
  // text.
  EXPECT_EQ(WindowText(title), L"扫描完成，共发现 3 个插件");
  EXPECT_EQ(Query(title).richMode, 1);

  int boldInk = TitleInk(title), plainInk = TitleInk(plain);
  EXPECT_GT(plainInk, 50);
  EXPECT_GT(boldInk, plainInk) << "the bold run adds ink";

  // A text set directly replaces the marked one and is shown as written.
  SetWindowTextW(title, L"[.]bold=true[/.]");
  EXPECT_EQ(WindowText(title), L"[.]bold=true[/.]");
  // The brackets are drawn as ordinary characters here, so there is ink although nothing follows
  // the mark.
  EXPECT_GT(TitleInk(title), 20);
  SetWindowTextW(title, L"");
  EXPECT_EQ(TitleInk(title), 0);
}

TEST_F(SkinTest, RichTitlePaintsOnScreen) {
  // The pixels are read from the screen's DC below, so the window has to be visible; it is shown
  // without taking the focus.
  ShowWindow(window_.get(), SW_SHOWNOACTIVATE);
  HWND title = MakeChild(window_.get(), L"STATIC", L"", 2001, {10, 10, 310, 34});
  IKitSkin* rich = Skin(title, 10701);
  ASSERT_NE(rich, nullptr);
  rich->SetValue(1);
  rich->SetText(L"[.]bold=true[/.]已完成");
  // Has WM_PAINT handled now instead of when the queue runs empty; the pumping after it lets any
  // remaining messages through.
  UpdateWindow(window_.get());
  Pump(50);
  HDC dc = GetDC(title);
  int ink = 0;
  COLORREF face = GetSysColor(COLOR_BTNFACE);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 100; ++x)
      if (!SameColour(GetPixel(dc, x, y), face, 10)) ++ink;
  ReleaseDC(title, dc);
  EXPECT_GT(ink, 20);
}

TEST_F(SkinTest, SettingsAreRecordedAndTheColourApplied) {
  HWND list = MakeChild(window_.get(), WC_LISTVIEWW, L"", 2003, {0, 0, 200, 80}, LVS_REPORT);
  IKitSkin* listSkin = Skin(list, 10000);
  ASSERT_NE(listSkin, nullptr);
  listSkin->SetValue(1);
  listSkin->SetColour(0xD8E9EC);
  listSkin->SetMargins(0, 1, 0, 1);
  // The colour takes effect in the list view at once, while the value and the margins are checked
  // through the record below.
  EXPECT_EQ(static_cast<COLORREF>(SendMessageW(list, LVM_GETBKCOLOR, 0, 0)), 0xD8E9ECu);
  SkivraWindowRecord r = Query(list);
  EXPECT_EQ(r.hasSettings, 1);
  EXPECT_EQ(r.value, 1);
  // SetFlag was not called on this object, and -1 marks that. The window's own settings further
  // down read 1 after SetFlag(1).
  EXPECT_EQ(r.flag, -1);
  EXPECT_EQ(r.hasColour, 1);
  EXPECT_EQ(r.colour, 0xD8E9ECu);
  EXPECT_EQ(r.hasMargins, 1);
  // Margins are stored in argument order, so 0, 1, 0, 1 puts 1 at index 1 and 0 at index 2.
  EXPECT_EQ(r.margins[1], 1);
  EXPECT_EQ(r.margins[2], 0);

  IKitSkin* windowSkin = Skin(window_.get(), 10000);
  ASSERT_NE(windowSkin, nullptr);
  windowSkin->SetFlag(1);
  windowSkin->SetColour(RGB(1, 2, 3));
  Dib dib(20, 20);
  // The bitmap stands in for the window's surface: the erase handler fills whatever DC the message
  // carries, so the colour shows up in it.
  SendMessageW(window_.get(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(dib.dc()), 0);
  EXPECT_EQ(dib.At(5, 5), RGB(1, 2, 3));
  EXPECT_EQ(Query(window_.get()).flag, 1);
}

TEST_F(SkinTest, PagesSkinningAndTheResourceModuleAreRecorded) {
  ISkivra* kit = LoadKit().kit;
  EXPECT_NE(kit->RegisterPage(window_.get()), 0);
  HWND button = MakeChild(window_.get(), L"BUTTON", L"扫描", 2007, {0, 0, 60, 20});
  EXPECT_NE(kit->SkinWindow(button, 12), 0);
  EXPECT_NE(kit->SkinWindow(window_.get(), 0), 0);
  EXPECT_EQ(kit->RegisterPage(nullptr), 0);
  EXPECT_EQ(kit->SkinWindow(nullptr, 0), 0);

  SkivraWindowRecord page{}, skinned{};
  ASSERT_NE(LoadKit().queryWindow(window_.get(), &page), 0);
  EXPECT_EQ(page.registeredPage, 1);
  EXPECT_EQ(page.skinKind, 0);
  // Calls are counted per window: the button's SkinWindow call does not add to this one.
  EXPECT_EQ(page.skinCalls, 1);
  ASSERT_NE(LoadKit().queryWindow(button, &skinned), 0);
  EXPECT_EQ(skinned.registeredPage, 0);
  EXPECT_EQ(skinned.skinKind, 12);

  HMODULE module = GetModuleHandleW(nullptr);
  EXPECT_NE(kit->SetResourceModule(module), 0);
  EXPECT_EQ(LoadKit().queryResourceModule(), module);
  // The kit is shared by the tests of this process, so the module is cleared again for those that
  // run later.
  kit->SetResourceModule(nullptr);
}

}  // namespace
