// The flat list of the trusted plug-ins dialog: order by key, random unique keys, painting of the
// check box and texts, and the 2007 and 2092 notifications of clicks and check changes.
#include <set>

#include "lists/ListCtrlEx.h"
#include "lists/ListMessages.h"
#include "resources/resource.h"
#include "tests/lists/ListFixture.h"

namespace listtest {
namespace {

// Each test gets a new list view under a parent window that the tests share and that records the
// messages sent to it. The CListCtrlEx is subclassed onto that control by its id, 2003. A test
// adds rows with fake entries, acts through clicks, setters or a direct DrawItem, and then reads
// the rows, the pixels or parent.sent. Because the record outlives a test, SetUp empties it first,
// and tests empty it again to see what one action sends.
class FlatListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    parent.Reset();
    ASSERT_NE(MakeListView(2003, 600, 400), nullptr);
    ASSERT_TRUE(list.SubclassDlgItem(2003, parent.Hwnd()));
    list.InsertColumn(0, L"软件名称", LVCFMT_LEFT, 200);
    list.InsertColumn(1, L"说明", LVCFMT_LEFT, 200);
    list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES);
    // The height the painting test counts on: its canvas is 30 high, and the box's top of 8 is
    // worked out from it.
    list.SetItemHeight(30);
  }
  void TearDown() override {
    // Read before Unsubclass detaches the object, because DestroyWindow still needs the handle.
    HWND w = list.Hwnd();
    list.Unsubclass();
    ::DestroyWindow(w);
  }
  // The fixture owns the entry. Growing the vector moves the pointers, not the entries, so the raw
  // pointer stays good until the fixture goes.
  FakePluginEntry* Entry() {
    entries.push_back(std::make_unique<FakePluginEntry>());
    return entries.back().get();
  }
  POINT CheckBoxPoint(int row) const {
    RECT box = list.CheckBoxOf(row);
    return POINT{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
  }
  // The last messages sent, in order.
  std::vector<Sent> Tail(size_t n) const {
    const auto& s = parent.sent;
    // With n or fewer messages all of them are returned, so callers check the size before
    // indexing. With five messages and n = 2 it gives the fourth and fifth.
    return std::vector<Sent>(s.size() > n ? s.end() - n : s.begin(), s.end());
  }

  Parent& parent = SharedParent();
  CListCtrlEx list;
  std::vector<std::unique_ptr<FakePluginEntry>> entries;
};

TEST_F(FlatListTest, RowsFollowTheirKeys) {
  FakePluginEntry* three = Entry();
  FakePluginEntry* one = Entry();
  FakePluginEntry* two = Entry();
  FakePluginEntry* secondTwo = Entry();
  // Added out of order on purpose. The rows grow as 3, then 1 3, then 1 2 3, then 1 2b 2 3.
  EXPECT_EQ(list.AddBadPlugin(three, 3, 0, L"3"), 0);
  list.AddKeepPlugin(one, 1, 0, L"1");
  list.AddBadPlugin(two, 2, 0, L"2");
  list.AddKeepPlugin(secondTwo, 2, 0, L"2b");
  std::vector<IAntiPluginEntry*> order;
  for (int row = 0; row < list.GetItemCount(); ++row) {
    ListRowRecord r;
    ASSERT_TRUE(list.GetRowRecord(row, r));
    order.push_back(r.entry);
  }
  EXPECT_EQ(order, (std::vector<IAntiPluginEntry*>{one, secondTwo, two, three})) << "equal keys: newer first";

  ListRowRecord r;
  ASSERT_TRUE(list.GetRowRecord(0, r));
  EXPECT_EQ(r.kind, kKindKeepPlugin);
  EXPECT_EQ(r.count, 1);
  // The text passed when adding does not end up in the record's name; it is read back with
  // GetItemText.
  EXPECT_EQ(r.name, L"");
  EXPECT_FLOAT_EQ(r.sortKey, 1);
  ASSERT_TRUE(list.GetRowRecord(3, r));
  EXPECT_EQ(r.kind, kKindBadPlugin);
  EXPECT_EQ(list.GetItemText(3, 0), L"3");

  // Counted rows need a heading, which this list never has.
  EXPECT_EQ(list.AddBadPlugin(Entry(), 1, 1, L"x"), -1);
  // The refused row leaves nothing behind.
  EXPECT_EQ(list.GetItemCount(), 4);

  EXPECT_EQ(list.DeleteRow(0), 1);
  // Three rows are left, so 3 is one past the end. It is refused with 0, as is -1.
  EXPECT_EQ(list.DeleteRow(3), 0);
  EXPECT_EQ(list.DeleteRow(-1), 0);
  ASSERT_TRUE(list.GetRowRecord(0, r));
  EXPECT_EQ(r.entry, secondTwo);
  EXPECT_FALSE(list.GetRowRecord(3, r));
}

TEST_F(FlatListTest, KeysAreRandomAndUnique) {
  std::set<int> keys;
  for (int i = 0; i < 60; ++i) list.AddBadPlugin(Entry(), static_cast<float>(i), 0, L"");
  for (int row = 0; row < list.GetItemCount(); ++row) {
    ListRowRecord r;
    ASSERT_TRUE(list.GetRowRecord(row, r));
    EXPECT_GE(r.key, 1);
    EXPECT_LE(r.key, 32767);
    // The key doubles as the row's item data.
    EXPECT_EQ(static_cast<int>(list.GetItemData(row)), r.key);
    keys.insert(r.key);
  }
  EXPECT_EQ(keys.size(), 60u);
  // Keys counted up would span only 59, while sixty random draws practically never fall this close
  // together.
  EXPECT_GT(*keys.rbegin() - *keys.begin(), 1000) << "drawn at random, not counted";
}

TEST_F(FlatListTest, ClickInTheCheckBoxTogglesAndTells) {
  const int row = list.AddBadPlugin(Entry(), 1, 0, L"a");
  list.AddBadPlugin(Entry(), 2, 0, L"b");
  Click(list.Hwnd(), CheckBoxPoint(row));
  EXPECT_TRUE(list.GetCheck(row));
  // Only the last two are compared, so earlier messages do not matter. The check change has to
  // come before the click, with the new state in w; the click carries the row.
  auto tail = Tail(2);
  ASSERT_EQ(tail.size(), 2u);
  EXPECT_EQ(tail[0].message, lists::kMsgCheckChanged);
  EXPECT_EQ(tail[0].w, 1u);
  EXPECT_EQ(tail[1].message, lists::kMsgRowClicked);
  EXPECT_EQ(tail[1].w, static_cast<WPARAM>(row));

  parent.Reset();
  Click(list.Hwnd(), CheckBoxPoint(row));
  EXPECT_FALSE(list.GetCheck(row));
  tail = Tail(2);
  EXPECT_EQ(tail[0].message, lists::kMsgCheckChanged);
  EXPECT_EQ(tail[0].w, 0u);
  EXPECT_EQ(tail[1].message, lists::kMsgRowClicked);

  // Elsewhere in a row: a click, the row selected, the box untouched.
  parent.Reset();
  RECT b{};
  list.GetItemRect(1, &b, LVIR_BOUNDS);
  // 100 from the left is well right of the box.
  Click(list.Hwnd(), POINT{b.left + 100, b.top + 10});
  EXPECT_FALSE(list.GetCheck(1));
  ASSERT_FALSE(parent.sent.empty());
  EXPECT_EQ(parent.sent.back().message, lists::kMsgRowClicked);
  EXPECT_EQ(parent.sent.back().w, 1u);
  for (const Sent& s : parent.sent) EXPECT_NE(s.message, lists::kMsgCheckChanged);
  EXPECT_EQ(list.GetNextSelected(), 1);

  // Below the last row: no row.
  parent.Reset();
  // Two rows of 30 end far above y 350.
  Click(list.Hwnd(), POINT{100, 350});
  ASSERT_FALSE(parent.sent.empty());
  EXPECT_EQ(parent.sent.back().message, lists::kMsgRowClicked);
  EXPECT_EQ(parent.sent.back().w, static_cast<WPARAM>(-1));
}

TEST_F(FlatListTest, CheckChangesFromTheListView) {
  const int row = list.AddBadPlugin(Entry(), 1, 0, L"a");
  // Drops whatever adding the row sent, since the next check compares the whole list of messages.
  parent.Reset();
  list.SetCheck(row, true);
  ASSERT_EQ(parent.Messages(), std::vector<UINT>{lists::kMsgCheckChanged});
  EXPECT_EQ(parent.sent[0].w, 1u);
  parent.Reset();
  list.SetCheck(row, false);
  ASSERT_EQ(parent.Messages(), std::vector<UINT>{lists::kMsgCheckChanged});
  EXPECT_EQ(parent.sent[0].w, 0u);
  parent.Reset();
  // A selection made by code is reported as a row click too.
  list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
  ASSERT_FALSE(parent.sent.empty());
  EXPECT_EQ(parent.sent.back().message, lists::kMsgRowClicked);
  EXPECT_EQ(parent.sent.back().w, static_cast<WPARAM>(row));
}

TEST_F(FlatListTest, PaintsBoxAndTexts) {
  const int row = list.AddBadPlugin(Entry(), 1, 0, L"名称文字");
  list.SetItemText(row, 1, L"说明文字");
  Canvas canvas(400, 30);
  DRAWITEMSTRUCT item{};
  item.CtlType = ODT_LISTVIEW;
  item.itemID = static_cast<UINT>(row);
  item.hwndItem = list.Hwnd();
  item.hDC = canvas.dc();
  item.rcItem = RECT{0, 0, 400, 30};
  list.DrawItem(item);
  const COLORREF background = list.GetBkColor();
  EXPECT_EQ(canvas.At(100, 29), RGB(236, 233, 216)) << "separator";
  // The box: 13x13 at left + 5, vertically centred (30 / 2 - 7 = 8).
  EXPECT_GT(canvas.Inked(RECT{5, 8, 18, 21}, background), 20);
  // The areas stop at 29 to leave out the separator on the row's last line.
  EXPECT_EQ(canvas.Inked(RECT{0, 0, 5, 29}, background), 0);
  EXPECT_EQ(canvas.Inked(RECT{5, 0, 18, 8}, background), 0);
  EXPECT_GT(canvas.Inked(RECT{25, 0, 200, 29}, background), 20) << "column 0 text";
  EXPECT_GT(canvas.Inked(RECT{205, 0, 400, 29}, background), 20) << "column 1 text";
  EXPECT_EQ(canvas.Inked(RECT{18, 0, 25, 29}, background), 0);

  // Without the check-box style, no box.
  list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
  // A colour other than the background: finding no ink afterwards also proves that DrawItem fills
  // the area itself.
  canvas.Fill(RGB(1, 2, 3));
  list.DrawItem(item);
  EXPECT_EQ(canvas.Inked(RECT{5, 8, 18, 21}, background), 0);
}

}  // namespace
}  // namespace listtest
