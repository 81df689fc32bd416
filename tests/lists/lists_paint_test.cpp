// Painting of the grouped list into a memory bitmap, read back pixel by pixel: frame and
// separator, selection, check boxes, expand boxes, stars clipped by the score, texts only with an
// owner, detail rows.
#include "resources/resource.h"
#include "services/SuiteServices.h"
#include "tests/lists/ListFixture.h"

namespace listtest {
namespace {

// Each test calls DrawItem directly with a hand-made DRAWITEMSTRUCT whose rectangle starts at 0,0,
// so canvas coordinates are also offsets within the row. Paint first fills the canvas with a
// colour that the list does not use, which makes untouched pixels recognisable. The results are
// read in three ways: single pixels, a search for a colour in an area, or an exact comparison with
// a bitmap or with text drawn afresh. Texts come only with an owner, so tests that look at boxes
// alone remove it.
constexpr COLORREF kSeparator = RGB(236, 233, 216);
constexpr COLORREF kSelected = RGB(206, 235, 250);
// The column edges used below are 0, 400, 500, 600 and 700; the areas searched for text mostly
// start 5 inside a cell.
constexpr int kWidth = 750;  // the five columns
constexpr int kHeight = 50;

class GroupedListPaintTest : public GroupedListTest {
 protected:
  // Paints one row as the list view asks for it, into a fresh canvas: a selected row comes with the
  // highlight text colour in the device context.
  void Paint(Canvas& canvas, int row, bool selected = false) {
    canvas.Fill(RGB(1, 2, 3));
    ::SetTextColor(canvas.dc(), selected ? ::GetSysColor(COLOR_HIGHLIGHTTEXT) : RGB(0, 0, 0));
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_LISTVIEW;
    item.CtlID = 2003;
    item.itemID = static_cast<UINT>(row);
    item.itemAction = ODA_DRAWENTIRE;
    // The state is given twice, here and as the text colour set above, as the two can influence
    // the painting separately.
    item.itemState = selected ? ODS_SELECTED : 0;
    item.hwndItem = list->Hwnd();
    item.hDC = canvas.dc();
    item.rcItem = RECT{0, 0, kWidth, kHeight};
    item.itemData = list->GetItemData(row);
    list->DrawItem(item);
  }
  // The ranges are wide because the stars' edges are blended. Yellow needs green above 150 and red
  // needs it below 120, so no pixel counts as both.
  static bool IsYellow(COLORREF c) { return GetRValue(c) > 200 && GetGValue(c) > 150 && GetBValue(c) < 120; }
  static bool IsRed(COLORREF c) { return GetRValue(c) > 180 && GetGValue(c) < 120 && GetBValue(c) < 120; }
  // The upper limit keeps white out, the lower one black and dark text.
  static bool IsGray(COLORREF c) {
    return GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c) && GetRValue(c) > 150 && GetRValue(c) < 240;
  }
  // Columns of the star band [top + 7, top + 23) in which some pixel passes `test`.
  static std::vector<int> ColumnsWhere(const Canvas& canvas, bool (*test)(COLORREF)) {
    // Filled from left to right with each column at most once, so front() and back() are the
    // leftmost and rightmost column found.
    std::vector<int> columns;
    for (int x = 500; x < 600; ++x)
      for (int y = 7; y < 23; ++y)
        if (test(canvas.At(x, y))) {
          columns.push_back(x);
          break;
        }
    return columns;
  }
  // Whether `r` of the canvas shows exactly `text` drawn there in the kit's normal font, in the
  // given colour and format, over `background`.
  static ::testing::AssertionResult ShowsText(const Canvas& canvas, const RECT& r, const std::wstring& text,
                                              COLORREF colour, UINT format, COLORREF background) {
    // The same size as the painted canvas, so that one pair of coordinates fits both.
    Canvas reference(canvas.width(), canvas.height());
    reference.Fill(background);
    ::SetBkMode(reference.dc(), TRANSPARENT);
    // The old font is selected back before the canvas goes, since a device context should not be
    // released with a foreign font in it.
    HGDIOBJ old = ::SelectObject(reference.dc(), services::Kit()->GetFonts()->GetFont(0));
    ::SetTextColor(reference.dc(), colour);
    // A copy, because DrawTextW takes a rectangle it may change.
    RECT box = r;
    ::DrawTextW(reference.dc(), text.c_str(), static_cast<int>(text.size()), &box, format);
    ::SelectObject(reference.dc(), old);
    int inked = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        // Counts the text's own pixels. Without this, two blank areas would match and a text that
        // was never drawn would pass.
        if (reference.At(x, y) != background) ++inked;
        // One differing pixel is enough to fail, so anything else painted inside r is noticed too.
        if (canvas.At(x, y) != reference.At(x, y))
          return ::testing::AssertionFailure() << "differs at " << x << "," << y;
      }
    if (inked == 0) return ::testing::AssertionFailure() << "the reference text is empty";
    return ::testing::AssertionSuccess();
  }
  // A single pixel of exactly this colour is enough; blended glyph edges do not count.
  static bool Has(const Canvas& canvas, const RECT& r, COLORREF colour) {
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (canvas.At(x, y) == colour) return true;
    return false;
  }

  // Ten pixels wider than the row, so that painting beyond its right edge would show.
  Canvas canvas{kWidth + 10, kHeight};
};

TEST_F(GroupedListPaintTest, FrameSeparatorAndSelection) {
  const int row = AddAs(kGroupCleanable, {}, -2);
  const COLORREF background = list->GetBkColor();

  Paint(canvas, row);
  // The last of the row's 50 lines, checked from the first pixel to the last, 749.
  for (int x : {0, 100, 400, kWidth - 1}) EXPECT_EQ(canvas.At(x, kHeight - 1), kSeparator) << x;
  EXPECT_EQ(canvas.At(3, 30), background);
  EXPECT_EQ(canvas.At(0, 0), background) << "the fill covers the frame but for its bottom line";
  EXPECT_EQ(canvas.At(kWidth, 10), RGB(1, 2, 3)) << "nothing right of the row";

  Paint(canvas, row, true);
  EXPECT_EQ(canvas.At(3, 30), kSelected);
  EXPECT_EQ(canvas.At(kWidth - 2, 2), kSelected) << "full-row select: the whole width";
  EXPECT_EQ(canvas.At(200, kHeight - 1), kSeparator);

  // Drops full-row select. The selection then ends with column 0 at 400: 399 is filled, 401 is
  // not.
  list->SetExtendedStyle(LVS_EX_CHECKBOXES);
  Paint(canvas, row, true);
  EXPECT_EQ(canvas.At(3, 30), kSelected);
  EXPECT_EQ(canvas.At(399, 2), kSelected);
  EXPECT_EQ(canvas.At(401, 2), RGB(1, 2, 3)) << "only column 0 is filled";
  EXPECT_EQ(canvas.At(401, 0), kSeparator) << "the frame stays there";
}

TEST_F(GroupedListPaintTest, SelectedRowsKeepTheirTextColours) {
  // These row numbers are used after the later adds, so each add has to land below the earlier
  // rows.
  const int bad = AddAs(kGroupBad, {.title = L"差评", .company = L"差评公司"}, -4);
  const int clean = AddAs(kGroupCleanable, {.title = L"可清理", .company = L"清理公司"}, -2);
  const int keep = AddAs(kGroupKeep, {.title = L"保留", .company = L"保留公司", .cleanType = 1}, -1);
  const COLORREF text = RGB(0, 0, 0);  // the list's own text colour
  const COLORREF white = RGB(255, 255, 255);
  struct Case {
    const char* what;
    int row;
    RECT area;
    bool ownColour;  // the text has a colour of its own, so only "not white" is asked
  };
  const std::vector<Case> cases = {
      {"bad title", bad, {42, 5, 400, 30}, true},
      {"bad company", bad, {405, 0, 500, 49}, false},
      {"bad advice", bad, {605, 0, 700, 49}, false},
      {"cleanable title", clean, {42, 5, 400, 30}, false},
      {"cleanable company", clean, {405, 0, 500, 49}, false},
      {"keep title", keep, {42, 5, 400, 30}, false},
      {"keep advice", keep, {605, 0, 700, 49}, false},
      {"description", clean, {42, 25, 400, 45}, true},
      {"trust link", clean, {705, 0, 750, 49}, true},
      {"cleanable heading", list->FindHeadingRow(kGroupCleanable), {5, 5, 400, 30}, false},
  };
  for (const Case& c : cases) {
    // Gives the action column a text, so the trust link's area is not empty.
    list->SetItemText(c.row, 4, L"信任");
    Paint(canvas, c.row, true);
    // Paint leaves the highlight text colour, usually white, in the device context. A text drawn
    // without setting its own colour would show up here.
    EXPECT_FALSE(Has(canvas, c.area, white)) << c.what;
    if (!c.ownColour) {
      EXPECT_TRUE(Has(canvas, c.area, text)) << c.what;
    }
    // Near the bottom of the area, below the texts: proves that the row was really painted as
    // selected.
    EXPECT_EQ(canvas.At(c.area.left, kHeight - 3), kSelected) << c.what;
  }
}

TEST_F(GroupedListPaintTest, CheckBoxes) {
  list->SetOwner(nullptr);  // no texts over the box
  const int row = AddAs(kGroupCleanable, {}, -2);
  const COLORREF background = list->GetBkColor();
  Paint(canvas, row);
  EXPECT_TRUE(ShowsBitmap(canvas, IDB_CHECK_EMPTY, 22, 7, background));
  list->SetCheck(row, true);
  Paint(canvas, row);
  EXPECT_TRUE(ShowsBitmap(canvas, IDB_CHECK_TICKED, 22, 7, background));
  Paint(canvas, row, true);
  EXPECT_TRUE(ShowsBitmap(canvas, IDB_CHECK_TICKED, 22, 7, kSelected)) << "white is transparent";

  Paint(canvas, 0);
  // The height stops one short to leave out the separator line.
  EXPECT_EQ(canvas.Inked(RECT{0, 0, kWidth, kHeight - 1}, background), 0) << "no box on a heading";

  // The box starts at 22, which is already outside a column of 13.
  list->SetColumnWidth(0, 13);
  Paint(canvas, row);
  EXPECT_EQ(canvas.Inked(RECT{0, 0, kWidth, kHeight - 1}, background), 0) << "no box in a column this narrow";
}

TEST_F(GroupedListPaintTest, StarsClippedByTheScore) {
  // Five stars of 16 make the 80. A score of 75 out of 100 colours 60 of them, from 505 up to 565,
  // which ends inside the fourth star at 553 to 569. The fifth starts at 569.
  ASSERT_EQ(list->StarSize().cx, 80);
  const int row = AddAs(kGroupCleanable, {.legacyScore = 75}, -2);  // 7.5: three quarters
  Paint(canvas, row);
  // Cell 2 starts at 500; the band 5 further.
  std::vector<int> yellow = ColumnsWhere(canvas, IsYellow);
  ASSERT_FALSE(yellow.empty());
  EXPECT_GE(yellow.front(), 505);
  EXPECT_LT(yellow.back(), 505 + 60);
  EXPECT_GE(yellow.back(), 505 + 48) << "the fourth star is partly coloured";
  std::vector<int> gray = ColumnsWhere(canvas, IsGray);
  ASSERT_FALSE(gray.empty());
  EXPECT_GE(gray.back(), 505 + 64) << "the last star stays gray";
  // The score in the lower band of cell 2, with the vote link's text.
  const COLORREF background = list->GetBkColor();
  // Font, colour and format have to equal those of the painting, or the glyphs land on other
  // pixels. The score is stored times ten: 75 reads 7.5.
  EXPECT_TRUE(ShowsText(canvas, RECT{505, 25, 600, 45}, L"7.5分  投票", RGB(44, 151, 195), 0x8824, background));

  // Not votable: the plain score.
  const int fixed = AddAs(kGroupCleanable, {.company = L"other", .legacyScore = 75, .votable = 0}, -2);
  Paint(canvas, fixed);
  EXPECT_TRUE(ShowsText(canvas, RECT{505, 25, 600, 45}, L"7.5 分", RGB(44, 151, 195), 0x8824, background));

  // Bad-rated rows have red stars; a full score colours the whole strip.
  const int bad = AddAs(kGroupBad, {.legacyScore = 100}, -4);
  Paint(canvas, bad);
  std::vector<int> red = ColumnsWhere(canvas, IsRed);
  ASSERT_FALSE(red.empty());
  // A score of 100 fills all 80, so red has to reach into the fifth star, past 569.
  EXPECT_GE(red.back(), 505 + 70);
  EXPECT_TRUE(ColumnsWhere(canvas, IsYellow).empty());
}

TEST_F(GroupedListPaintTest, UnratedPluginsHaveNoStars) {
  const int row = AddAs(kGroupCleanable, {.legacyId = 70000}, -2);
  Paint(canvas, row);
  EXPECT_TRUE(ColumnsWhere(canvas, IsYellow).empty());
  // Not even the gray strip is painted, so no rating cannot be taken for a rating of zero.
  EXPECT_TRUE(ColumnsWhere(canvas, IsGray).empty());
  // The area starts at 510 and at the row's top, not in the lower band where scores stand.
  EXPECT_TRUE(ShowsText(canvas, RECT{510, 0, 600, 45}, L"暂无投票", RGB(44, 151, 195), 0x824, list->GetBkColor()));
}

TEST_F(GroupedListPaintTest, TextsNeedAnOwner) {
  const int row = AddAs(kGroupBad, {.title = L"标题文字", .description = L"说明文字"}, -4);
  const COLORREF background = list->GetBkColor();
  Paint(canvas, row);
  EXPECT_TRUE(Has(canvas, RECT{42, 5, 400, 30}, RGB(217, 100, 62))) << "a bad-rated title";
  EXPECT_TRUE(Has(canvas, RECT{42, 25, 400, 45}, RGB(64, 64, 64))) << "description";
  list->SetItemText(row, 4, L"信任");
  Paint(canvas, row);
  EXPECT_TRUE(Has(canvas, RECT{705, 0, 750, 49}, RGB(44, 151, 195))) << "the action column's text";

  list->SetOwner(nullptr);
  Paint(canvas, row);
  // Starts at 40 because the check box, which ends at 35, is painted even without an owner.
  EXPECT_EQ(canvas.Inked(RECT{40, 0, kWidth, kHeight - 1}, background), 0);
  Paint(canvas, 0);
  EXPECT_EQ(canvas.Inked(RECT{0, 0, kWidth, kHeight - 1}, background), 0);
}

TEST_F(GroupedListPaintTest, HeadingTexts) {
  AddAs(kGroupBad, {}, -4);
  AddAs(kGroupKeep, {}, -1);
  AddAs(kGroupCleanable, {}, -2);
  // The bad-rated group's heading stands at the top.
  Paint(canvas, 0);
  EXPECT_TRUE(Has(canvas, RECT{5, 5, 400, 30}, RGB(217, 100, 62)));
  EXPECT_TRUE(Has(canvas, RECT{5, 25, 750, 45}, RGB(64, 64, 64)));

  // Looked up, because the heading's row depends on which other groups have rows.
  const int keep = list->FindHeadingRow(kGroupKeep);
  Paint(canvas, keep);
  // The heading's own text is searched only up to 150, so that the link from 155 on cannot be
  // mistaken for it.
  EXPECT_TRUE(Has(canvas, RECT{5, 5, 150, 30}, RGB(0, 127, 0)));
  EXPECT_TRUE(Has(canvas, RECT{155, 5, 300, 30}, RGB(26, 102, 162))) << "显示全部";
  list->SetShowAllVisible(false);
  Paint(canvas, keep);
  // The whole row is searched, so the link cannot have moved elsewhere.
  EXPECT_FALSE(Has(canvas, RECT{0, 0, kWidth, kHeight}, RGB(26, 102, 162)));
}

TEST_F(GroupedListPaintTest, ExpandBoxAndDetailRows) {
  list->SetOwner(nullptr);
  const std::vector<std::wstring> registries = {L"HKCR\\CLSID\\{x}", L"HKLM\\SOFTWARE\\Vendor"};
  const int row = AddAs(kGroupCleanable, {.registries = registries}, -2);
  const COLORREF background = list->GetBkColor();
  Paint(canvas, row);
  EXPECT_EQ(canvas.Inked(RECT{6, 9, 15, 18}, background), 0) << "boxes are drawn with the texts, after the owner";

  // The fixture itself serves as the owner.
  list->SetOwner(this);
  Paint(canvas, row);
  // White is passed as the background, so here the box's white pixels have to be white and not
  // show the row behind.
  EXPECT_TRUE(ShowsBitmap(canvas, IDB_PLUS_BOX, 6, 9, RGB(255, 255, 255)));
  ListRowRecord record;
  ASSERT_TRUE(list->GetRowRecord(row, record));
  // Opens the details directly by key, without a click and the question to the parent that goes
  // with it.
  list->ToggleDetails(record.key);
  Paint(canvas, row);
  EXPECT_TRUE(ShowsBitmap(canvas, IDB_MINUS_BOX, 6, 9, RGB(255, 255, 255)));

  // The detail row: labels in gray, a separating line at 270, no check box.
  Paint(canvas, row + 1);
  EXPECT_EQ(canvas.At(270, 25), kSeparator);
  // A second height, to show that the line runs up the row and is not a short mark.
  EXPECT_EQ(canvas.At(270, 2), kSeparator);
  // The labels and their values are searched side by side: the label from 42 to 78 in gray, its
  // value from 78 on in black, and likewise at 280 and 316.
  EXPECT_TRUE(Has(canvas, RECT{42, 25, 78, 49}, RGB(102, 102, 102))) << "类型：";
  EXPECT_TRUE(Has(canvas, RECT{280, 10, 316, 49}, RGB(102, 102, 102))) << "路径：";
  EXPECT_TRUE(Has(canvas, RECT{78, 25, 260, 49}, RGB(0, 0, 0))) << "category";
  EXPECT_TRUE(Has(canvas, RECT{316, 10, 630, 49}, RGB(0, 0, 0))) << "path";
  // Where a plug-in row has its 13 x 13 check box.
  EXPECT_EQ(canvas.Inked(RECT{22, 7, 35, 20}, background), 0);
}

}  // namespace
}  // namespace listtest
