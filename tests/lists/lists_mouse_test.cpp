// The grouped list and its header under the mouse: clicks sent as the list view gets them at
// computed points, the messages that reach the parent, the kit's confirmation answered from another
// thread, the hand cursor, the tooltip and the refusal of a zero column width.
#include "lists/ListMessages.h"
#include "lists/SkinHeaderCtrl.h"
#include "resources/resource.h"
#include "tests/lists/ListFixture.h"

namespace listtest {
namespace {

// The tests drive the grouped list through window messages and look at three outcomes: the list
// changes its own state, it notifies the parent, or it stops in a modal confirmation. For the
// last, a BoxAnswerer has to be in place before the click, because the click does not return until
// the box is closed. HeaderTest adds the skinned header on the list's own header window, and
// checks that its square both sets the rows' ticks and follows them. Row 0 is the heading when a
// single group is filled, so plug-in rows start at 1.
const wchar_t kConfirmCaption[] = L"插件清理";
// Compared in full with the box's text, so a change of wording has to be made here as well.
const wchar_t kConfirmText[] = L"修复建议保留的插件，可能导致相关软件功能异常，无法正常工作。建议您谨慎选择。";

using GroupedListMouseTest = GroupedListTest;

TEST_F(GroupedListMouseTest, CheckBoxClicks) {
  const int row = AddAs(kGroupCleanable, {}, -2);
  Click(list->Hwnd(), CheckBoxPoint(row));
  EXPECT_TRUE(list->GetCheck(row));
  Click(list->Hwnd(), CheckBoxPoint(row));
  EXPECT_FALSE(list->GetCheck(row));
  // Unlike the flat list, this one sends the parent nothing when a box is ticked.
  EXPECT_TRUE(parent.sent.empty());

  // Beside the box (where the list view keeps its own state picture) nothing is ticked.
  const RECT b = Bounds(row);
  // The box is painted from 22 to 35 across and 7 to 20 down, so 1, 4 and 17 lie left of it and 40
  // right of it; y 30 is below it.
  for (int x : {1, 4, 17, 40}) {
    Click(list->Hwnd(), POINT{b.left + x, b.top + 30});
    EXPECT_FALSE(list->GetCheck(row)) << x;
  }
}

TEST_F(GroupedListMouseTest, KeepPluginAsksBeforeItIsTicked) {
  const int row = AddAs(kGroupKeep, {.cleanType = 1}, -1);
  {
    // Created before the click so that it is already waiting when the box opens. Answer 2 leaves
    // the row unticked, 1 ticks it.
    BoxAnswerer user(kConfirmCaption, 2);  // 取消
    Click(list->Hwnd(), CheckBoxPoint(row));
    ASSERT_TRUE(user.Wait());
    EXPECT_EQ(user.Text(), kConfirmText);
  }
  EXPECT_FALSE(list->GetCheck(row));
  {
    BoxAnswerer user(kConfirmCaption, 1);  // 继续修复
    Click(list->Hwnd(), CheckBoxPoint(row));
    ASSERT_TRUE(user.Wait());
  }
  EXPECT_TRUE(list->GetCheck(row));
  {
    // Here the answerer is expected to find nothing. Should a box open after all, it would be
    // answered and the test would fail instead of hanging.
    BoxAnswerer user(kConfirmCaption, 1);
    Click(list->Hwnd(), CheckBoxPoint(row));
    EXPECT_FALSE(user.Wait()) << "unticking never asks";
  }
  EXPECT_FALSE(list->GetCheck(row));
}

TEST_F(GroupedListMouseTest, ConfirmKeepPluginButtons) {
  BoxAnswerer user(kConfirmCaption, 2);
  // The function needs no list: it only shows the box over the given window and returns the number
  // of the button pressed.
  EXPECT_EQ(CListCtrlEx2::ConfirmKeepPlugin(parent.Hwnd()), 2);
  ASSERT_TRUE(user.Wait());
  BoxAnswerer other(kConfirmCaption, 1);
  EXPECT_EQ(CListCtrlEx2::ConfirmKeepPlugin(parent.Hwnd()), 1);
  EXPECT_TRUE(other.Wait());
}

TEST_F(GroupedListMouseTest, ExpandBoxAsksThePage) {
  const int row = AddAs(kGroupCleanable, {.registries = {L"HKCR\\CLSID\\{x}", L"HKLM\\SOFTWARE\\Vendor"}}, -2);
  ListRowRecord record;
  // The expanded state is asked for by key, not by row number.
  ASSERT_TRUE(list->GetRowRecord(row, record));
  parent.mayToggle = 0;  // busy
  Click(list->Hwnd(), PlusBoxPoint(row));
  // The list asks the parent before it opens the details. With the answer 0 it leaves the row as
  // it was.
  EXPECT_EQ(parent.Messages(), std::vector<UINT>{lists::kMsgMayToggle});
  EXPECT_EQ(parent.sent[0].w, 0u);
  EXPECT_FALSE(list->IsExpanded(record.key));

  // Reset also puts the parent's answer back to yes; without that the next click would be refused
  // again.
  parent.Reset();
  Click(list->Hwnd(), PlusBoxPoint(row));
  EXPECT_TRUE(list->IsExpanded(record.key));
  // One heading, the plug-in and one detail row for each of its two registry paths.
  EXPECT_EQ(list->GetItemCount(), 4);
  EXPECT_FALSE(list->GetCheck(row)) << "the expand box does not tick the row";
  Click(list->Hwnd(), PlusBoxPoint(row));
  EXPECT_FALSE(list->IsExpanded(record.key));
  EXPECT_EQ(list->GetItemCount(), 2);
}

TEST_F(GroupedListMouseTest, LinksNotifyThePage) {
  const int rated = AddAs(kGroupCleanable, {.company = L"a", .legacyId = 5}, -2);
  const int unrated = AddAs(kGroupCleanable, {.company = L"b", .legacyId = 70000}, -2);
  const int fixed = AddAs(kGroupCleanable, {.company = L"c", .legacyId = 6, .votable = 0}, -2);
  const int open = AddAs(kGroupCleanable, {.company = L"d", .legacyId = 7, .votable = -1}, -2);
  // One heading and four plug-in rows. The row numbers taken above are used after all four are
  // added, so each add has to land below the earlier ones.
  ASSERT_EQ(Layout().size(), 5u);

  struct Case {
    int row;
    int column;
    std::vector<UINT> sent;
  };
  // Column 2 holds the vote link and column 4 the trust link. An unrated plug-in and one with
  // votable 0 have no vote link, while -1 still has one; the trust link does not depend on either.
  const std::vector<Case> cases = {
      {rated, 2, {lists::kMsgVoteLink}},
      {unrated, 2, {}},
      {fixed, 2, {}},
      {open, 2, {lists::kMsgVoteLink}},
      {rated, 4, {lists::kMsgTrustLink}},
      {unrated, 4, {lists::kMsgTrustLink}},
      {rated, 1, {}},
      {rated, 3, {}},
  };
  for (const Case& c : cases) {
    parent.Reset();
    Click(list->Hwnd(), CellPoint(c.row, c.column));
    EXPECT_EQ(parent.Messages(), c.sent) << "row " << c.row << " column " << c.column;
    // Each notification carries the row in w. Where no message is expected the loop has nothing to
    // check.
    for (const Sent& s : parent.sent) EXPECT_EQ(s.w, static_cast<WPARAM>(c.row));
  }
}

TEST_F(GroupedListMouseTest, RightClick) {
  const int row = AddAs(kGroupCleanable, {}, -2);
  RightClick(list->Hwnd(), CellPoint(row, 1));
  ASSERT_EQ(parent.Messages(), std::vector<UINT>{lists::kMsgRightClick});
  EXPECT_EQ(parent.sent[0].w, static_cast<WPARAM>(row));
  parent.Reset();
  // The same message is not sent from the box, though the point is in the same row.
  RightClick(list->Hwnd(), CheckBoxPoint(row));
  EXPECT_TRUE(parent.sent.empty()) << "not in the check box";
}

TEST_F(GroupedListMouseTest, ShowAllLinkOnce) {
  list->SetKeepGroupHeader(L"");
  // Raises the count without adding a row, so the heading reads 1 with no plug-in under it.
  list->UpdateGroupCount(kGroupKeep, +1);  // a plug-in held back by the page
  const int heading = list->FindHeadingRow(kGroupKeep);
  const RECT b = Bounds(heading);
  const POINT link{b.left + 170, b.top + 12};

  // Still on the heading's own text, left of the link, so nothing is sent.
  Click(list->Hwnd(), POINT{b.left + 100, b.top + 12});
  EXPECT_TRUE(parent.sent.empty());
  Click(list->Hwnd(), link);
  ASSERT_EQ(parent.Messages(), std::vector<UINT>{lists::kMsgShowAll});
  EXPECT_EQ(parent.sent[0].w, static_cast<WPARAM>(heading));
  // The click hides the link itself; the page has nothing to do for that. The heading's text and
  // count stay.
  EXPECT_FALSE(list->IsShowAllVisible());
  EXPECT_EQ(list->GetItemText(heading, 0), L"建议保留的插件（1）");

  parent.Reset();
  Click(list->Hwnd(), link);
  EXPECT_TRUE(parent.sent.empty()) << "hidden links are not hit";
  // The page can bring the link back, and it is then hit at the same point as before.
  list->SetShowAllVisible(true);
  Click(list->Hwnd(), link);
  EXPECT_EQ(parent.Messages(), std::vector<UINT>{lists::kMsgShowAll});
}

// What the window shows on the screen after every pending paint, from its client area's origin.
void CaptureScreen(HWND window, Canvas& shot) {
  ::UpdateWindow(window);
  // Dispatches what is still queued, so that repaints asked for by posted messages are in the copy
  // too.
  Pump();
  fw::WindowDc dc(window);
  ::BitBlt(shot.dc(), 0, 0, shot.width(), shot.height(), dc.get(), 0, 0, SRCCOPY);
}

int PixelsOnScreen(HWND window, const RECT& r, COLORREF colour) {
  // The canvas reaches from the client origin to the far corner of r, so r's coordinates index it
  // directly. Only exact matches of the colour are counted; right and bottom are excluded.
  Canvas shot(r.right, r.bottom);
  CaptureScreen(window, shot);
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (shot.At(x, y) == colour) ++n;
  return n;
}

TEST_F(GroupedListMouseTest, ShowAllLinkLeavesTheScreen) {
  constexpr COLORREF kLink = RGB(26, 102, 162);
  list->SetKeepGroupHeader(L"");
  list->UpdateGroupCount(kGroupKeep, +1);
  const RECT b = Bounds(list->FindHeadingRow(kGroupKeep));
  const RECT upper{b.left + 150, b.top, b.left + 400, b.top + 30};
  // Shows that the link's colour is found here at all, which gives the zero after the click its
  // meaning.
  EXPECT_GT(PixelsOnScreen(list->Hwnd(), upper, kLink), 0);

  Click(list->Hwnd(), POINT{b.left + 170, b.top + 12});
  ASSERT_FALSE(list->IsShowAllVisible());
  // CaptureScreen only carries out paints that are already pending, so this fails if hiding the
  // link does not invalidate the heading.
  EXPECT_EQ(PixelsOnScreen(list->Hwnd(), upper, kLink), 0);

  // A new scan shows it again.
  list->SetShowAllVisible(true);
  EXPECT_GT(PixelsOnScreen(list->Hwnd(), upper, kLink), 0);
}

TEST_F(GroupedListMouseTest, HandCursorOverLinks) {
  const int rated = AddAs(kGroupCleanable, {.company = L"a", .legacyId = 5}, -2);
  const int unrated = AddAs(kGroupCleanable, {.company = L"b", .legacyId = 70000}, -2);
  // System cursors are shared, so loading one again gives the same handle and comparing handles is
  // enough.
  const HCURSOR hand = ::LoadCursorW(nullptr, IDC_HAND);
  // WM_SETCURSOR carries no position, so the real pointer is moved to the point first. The cursor
  // is cleared before each try, or a hand left from the last point could pass for a new one. The
  // point is taken by value, as ClientToScreen overwrites it.
  auto cursorAt = [&](POINT p) {
    ::SetCursor(nullptr);
    ::ClientToScreen(list->Hwnd(), &p);
    ::SetCursorPos(p.x, p.y);
    list->Send(WM_SETCURSOR, reinterpret_cast<WPARAM>(list->Hwnd()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    return ::GetCursor();
  };
  EXPECT_EQ(cursorAt(CellPoint(rated, 2)), hand);
  EXPECT_EQ(cursorAt(CellPoint(rated, 4)), hand);
  EXPECT_NE(cursorAt(CellPoint(unrated, 2)), hand);
  EXPECT_NE(cursorAt(CellPoint(rated, 1)), hand);
}

TEST_F(GroupedListMouseTest, TooltipShowsALongDescription) {
  // 120 wide characters cannot fit the description's width in column 0.
  const std::wstring longText(120, L'长');
  const int row = AddAs(kGroupCleanable, {.company = L"a", .description = longText}, -2);
  AddAs(kGroupCleanable, {.company = L"b", .description = L"短"}, -2);
  const RECT b = Bounds(row);
  // 30 down is in the description's band, which the painting tests find between 25 and 45.
  list->Send(WM_MOUSEMOVE, 0, MAKELPARAM(b.left + 100, b.top + 30));
  EXPECT_EQ(list->TipText(), longText);
  wchar_t shown[512] = {};
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof(tool);
  tool.hwnd = list->Hwnd();
  // The tooltip finds a tool by hwnd and uId together. The list is registered with its own handle
  // as the id, so both fields name the same window.
  tool.uId = reinterpret_cast<UINT_PTR>(list->Hwnd());
  tool.lpszText = shown;
  ::SendMessageW(list->Tooltip(), TTM_GETTEXTW, 512, reinterpret_cast<LPARAM>(&tool));
  EXPECT_EQ(std::wstring(shown), longText);

  // A short one fits: no new text.
  const RECT s = Bounds(row + 1);
  list->Send(WM_MOUSEMOVE, 0, MAKELPARAM(s.left + 100, s.top + 30));
  // The earlier text is still there: moving on to a description that fits does not clear it.
  EXPECT_EQ(list->TipText(), longText);
}

TEST_F(GroupedListMouseTest, ZeroColumnWidthIsRefused) {
  HWND header = list->GetHeader();
  HDITEMW item{};
  item.mask = HDI_WIDTH;
  item.cxy = 0;
  // The header asks its parent before it changes a width. The request is built by hand here and
  // sent straight to the list.
  NMHEADERW change{};
  change.hdr.hwndFrom = header;
  change.hdr.idFrom = static_cast<UINT_PTR>(::GetDlgCtrlID(header));
  change.hdr.code = HDN_ITEMCHANGINGW;
  change.iItem = 1;
  change.pitem = &item;
  // TRUE forbids the change, FALSE lets it go on.
  EXPECT_EQ(list->Send(WM_NOTIFY, change.hdr.idFrom, reinterpret_cast<LPARAM>(&change)), TRUE);
  EXPECT_EQ(item.cxy, 100) << "the request carries the current width";

  item.cxy = 30;
  EXPECT_EQ(list->Send(WM_NOTIFY, change.hdr.idFrom, reinterpret_cast<LPARAM>(&change)), FALSE);

  // Dragging the divider right of column 1 all the way left.
  RECT r{};
  ::SendMessageW(header, HDM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
  // The drag takes hold of the divider at the column's right edge and lets go 50 left of its left
  // edge, where no width would remain.
  const int y = (r.top + r.bottom) / 2;
  ::SendMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.right, y));
  ::SendMessageW(header, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(r.left - 50, y));
  ::SendMessageW(header, WM_LBUTTONUP, 0, MAKELPARAM(r.left - 50, y));
  Pump();
  // The same refusal has to hold when the header itself sends the requests during a drag.
  EXPECT_GT(list->GetColumnWidth(1), 0);
}

// The base fixture makes the list, so its SetUp has to run first and its TearDown last. The header
// gets a plain pointer to the list and does not own it.
class HeaderTest : public GroupedListTest {
 protected:
  void SetUp() override {
    GroupedListTest::SetUp();
    ASSERT_TRUE(header.Subclass(list->GetHeader()));
    header.SetList(list.get());
  }
  void TearDown() override {
    // Taken away before the base class lets go of the list, so that the header is not left with a
    // dead pointer.
    header.SetList(nullptr);
    header.Unsubclass();
    GroupedListTest::TearDown();
  }
  // Takes any point of the header, not only one in the square. The messages are handled before
  // SendMessageW returns, so a confirmation has to be answered from another thread.
  void ClickSquare(POINT p) {
    ::SendMessageW(header.Hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    ::SendMessageW(header.Hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    Pump();
  }
  POINT SquareCentre() const {
    RECT q = header.CheckAllSquare();
    return POINT{(q.left + q.right) / 2, (q.top + q.bottom) / 2};
  }
  CSkinHeaderCtrl header;
};

TEST_F(HeaderTest, SquareIsCentredAtTheLeft) {
  RECT client = header.ClientRect();
  RECT q = header.CheckAllSquare();
  // The space left over by a 13 high square, halved; the same distance is used at the left. A
  // header 25 high gives (25 - 13) / 2 = 6.
  const int d = (client.top + client.bottom - 13) / 2;
  EXPECT_EQ(q.left, d);
  EXPECT_EQ(q.top, d);
  EXPECT_EQ(q.right - q.left, 13);
  EXPECT_EQ(q.bottom - q.top, 13);
}

TEST_F(HeaderTest, SquareShowsWhetherEveryPluginIsTicked) {
  AddAs(kGroupCleanable, {.title = L"a", .company = L"a"}, -2);
  AddAs(kGroupCleanable, {.title = L"b", .company = L"b"}, -2);
  const RECT q = header.CheckAllSquare();
  // Has the header paint its present state into a canvas, whether or not it has repainted its
  // window.
  auto shows = [&](int id) {
    const RECT client = header.ClientRect();
    Canvas c(client.right, client.bottom);
    header.Send(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(c.dc()), PRF_CLIENT);
    // The header's face shows through the box's white pixels; right of the box it is bare.
    return ShowsBitmap(c, id, q.left, q.top, c.At(q.right + 1, q.top + 1));
  };
  EXPECT_TRUE(shows(IDB_CHECK_EMPTY));
  list->SetCheck(1, true);
  EXPECT_TRUE(shows(IDB_CHECK_EMPTY)) << "one of two ticked";
  list->SetCheck(2, true);
  EXPECT_TRUE(shows(IDB_CHECK_TICKED));
  EXPECT_TRUE(header.ShowsTicked());

  // What the screen shows follows a click in a row's box.
  auto onScreen = [&](int id) {
    const RECT client = header.ClientRect();
    Canvas c(client.right, client.bottom);
    CaptureScreen(header.Hwnd(), c);
    return ShowsBitmap(c, id, q.left, q.top, c.At(q.right + 1, q.top + 1));
  };
  EXPECT_TRUE(onScreen(IDB_CHECK_TICKED));
  Click(list->Hwnd(), CheckBoxPoint(2));
  ASSERT_FALSE(list->GetCheck(2));
  // A tick changed in the list has to reach the header without the test touching the header.
  EXPECT_TRUE(onScreen(IDB_CHECK_EMPTY));
  EXPECT_TRUE(shows(IDB_CHECK_EMPTY));

  // The rows' going counts as well: the one unticked row removed leaves every row ticked.
  list->DeleteRow(2);
  // Row 1, the only plug-in left, is ticked.
  EXPECT_TRUE(shows(IDB_CHECK_TICKED));
  list->ClearAll();
  // An empty list counts as not fully ticked, although no row in it is unticked.
  EXPECT_TRUE(shows(IDB_CHECK_EMPTY)) << "no plug-in rows";
}

TEST_F(HeaderTest, EveryClickToggles) {
  AddAs(kGroupCleanable, {.title = L"a", .company = L"a"}, -2);
  AddAs(kGroupCleanable, {.title = L"b", .company = L"b"}, -2);
  // Row 0 is the heading, rows 1 and 2 the plug-ins.
  auto ticks = [&] { return std::vector<bool>{list->GetCheck(0), list->GetCheck(1), list->GetCheck(2)}; };
  const std::vector<bool> none{false, false, false}, all{false, true, true};
  ClickSquare(SquareCentre());
  EXPECT_EQ(ticks(), all) << "headings are never ticked";
  ClickSquare(SquareCentre());
  EXPECT_EQ(ticks(), none) << "a fully ticked list is unticked";
  // From none ticked to one of two, the partly ticked case.
  list->SetCheck(2, true);
  ClickSquare(SquareCentre());
  EXPECT_EQ(ticks(), all) << "partly ticked: all";
  ClickSquare(SquareCentre());
  EXPECT_EQ(ticks(), none);
}

TEST_F(HeaderTest, TicksAllAfterAskingForKeepPlugins) {
  // The returned row is not kept, because adding to another group can move it; checkOf finds rows
  // by title instead.
  const int keep = AddAs(kGroupKeep, {.title = L"keep", .cleanType = 1}, -1);
  (void)keep;
  AddAs(kGroupCleanable, {.title = L"clean", .company = L"x"}, -2);
  auto checkOf = [&](const wchar_t* title) {
    for (int row = 0; row < list->GetItemCount(); ++row)
      if (Layout()[row] == title) return list->GetCheck(row);
    // A title that is not in the list reads as unticked.
    return false;
  };
  {
    BoxAnswerer user(L"插件清理", 2);
    ClickSquare(SquareCentre());
    ASSERT_TRUE(user.Wait());
  }
  // Refusing the question holds back only the keep plug-ins; the others are ticked all the same.
  EXPECT_TRUE(checkOf(L"clean"));
  EXPECT_FALSE(checkOf(L"keep"));

  // Outside the square nothing happens.
  {
    BoxAnswerer user(L"插件清理", 1);
    ClickSquare(POINT{200, SquareCentre().y});
    EXPECT_FALSE(user.Wait());
  }
  EXPECT_FALSE(checkOf(L"keep"));
  {
    BoxAnswerer user(L"插件清理", 1);
    // The list is still only partly ticked, so this click ticks again and asks again.
    ClickSquare(SquareCentre());
    ASSERT_TRUE(user.Wait());
  }
  EXPECT_TRUE(checkOf(L"keep"));
  EXPECT_TRUE(checkOf(L"clean"));
}

TEST_F(HeaderTest, NoKeepPluginsNoQuestion) {
  AddAs(kGroupCleanable, {.title = L"clean"}, -2);
  BoxAnswerer user(L"插件清理", 1);
  ClickSquare(SquareCentre());
  EXPECT_FALSE(user.Wait());
  EXPECT_TRUE(list->GetCheck(1)) << "ticked as a row's own box ticks it, without a question";

  // Without a list a click does nothing, even though a keep plug-in that would call for the
  // question is there.
  header.SetList(nullptr);
  AddAs(kGroupKeep, {.cleanType = 1}, -1);
  BoxAnswerer again(L"插件清理", 1);
  ClickSquare(SquareCentre());
  EXPECT_FALSE(again.Wait()) << "before the page sets the list";
}

}  // namespace
}  // namespace listtest
