// The grouped list's rows and records: headings and their counts, the insertion order, detail rows
// and the shared key counters, read back through list-view messages.
#include <algorithm>
#include <climits>
#include <random>
#include <set>

#include "lists/RowKeys.h"
#include "tests/lists/ListFixture.h"

namespace listtest {
namespace {

std::string Utf8(const std::vector<std::wstring>& rows) {
  std::string out;
  for (const std::wstring& s : rows) {
    int n = ::WideCharToMultiByte(CP_UTF8, 0, s.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string u(n > 0 ? n - 1 : 0, '\0');
    if (n > 1) ::WideCharToMultiByte(CP_UTF8, 0, s.c_str(), -1, u.data(), n, nullptr, nullptr);
    out += u + " | ";
  }
  return out;
}

using Rows = std::vector<std::wstring>;

TEST_F(GroupedListTest, HeadingsCountTheirRows) {
  EXPECT_EQ(list->SetBadGroupHeader(L""), 0);
  FakePluginEntry* a = Entry({.title = L"a"});
  EXPECT_EQ(list->AddBadPlugin(a, -4, L"x", 1, L""), 1);
  EXPECT_EQ(list->GetItemText(0, 0), L"差评插件（1）");
  EXPECT_EQ(AddAs(kGroupBad, {.title = L"b", .company = L"y"}, -4), 2);
  EXPECT_EQ(list->GetItemText(0, 0), L"差评插件（2）");

  // Texts of the other two groups, and where their headings go.
  AddAs(kGroupKeep, {.title = L"k"}, -1);
  AddAs(kGroupCleanable, {.title = L"c"}, -2);
  EXPECT_EQ(Layout(), (Rows{L"#差评插件（2）", L"a", L"b", L"#可以清理的插件（1）", L"c", L"#建议保留的插件（1）", L"k"}))
      << Utf8(Layout());

  // A heading that exists keeps its row and takes the new text.
  EXPECT_EQ(list->SetCleanableGroupHeader(L"安全项"), 3);
  EXPECT_EQ(list->GetItemText(3, 0), L"安全项");

  // Deleting the last plug-in of a group takes its heading too.
  EXPECT_EQ(list->DeleteEntryRow(a), 1);
  EXPECT_EQ(list->GetItemText(0, 0), L"差评插件（1）");
  EXPECT_EQ(list->DeleteRow(1), 1);
  EXPECT_EQ(list->FindHeadingRow(kGroupBad), -1);
  EXPECT_EQ(Layout(), (Rows{L"#安全项", L"c", L"#建议保留的插件（1）", L"k"})) << Utf8(Layout());

  EXPECT_EQ(list->DeleteRow(-1), 0);
  EXPECT_EQ(list->DeleteRow(4), 0);
  EXPECT_EQ(list->DeleteEntryRow(a), 0);
}

TEST_F(GroupedListTest, CleanableHeadingGoesAboveTheKeepGroup) {
  AddAs(kGroupKeep, {.title = L"k"}, -1);
  AddAs(kGroupBad, {.title = L"b"}, -4);
  AddAs(kGroupCleanable, {.title = L"c"}, -2);
  EXPECT_EQ(Layout(), (Rows{L"#差评插件（1）", L"b", L"#可以清理的插件（1）", L"c", L"#建议保留的插件（1）", L"k"}))
      << Utf8(Layout());
  // Without a keep heading the cleanable heading goes to the end.
  list->ClearAll();
  EXPECT_EQ(list->GetItemCount(), 0);
  AddAs(kGroupBad, {.title = L"b"}, -4);
  EXPECT_EQ(list->SetCleanableGroupHeader(L""), 2);
}

TEST_F(GroupedListTest, CountedAddsNeedTheHeading) {
  FakePluginEntry* e = Entry({});
  EXPECT_EQ(list->AddCleanablePlugin(e, -2, L"x", 1, L""), -1);
  EXPECT_EQ(list->GetItemCount(), 0);
  // Uncounted rows go anywhere in the list, and leave heading counts alone.
  EXPECT_EQ(list->AddCleanablePlugin(e, -2, L"x", 0, L""), 0);
  EXPECT_EQ(list->FindHeadingRow(kGroupCleanable), -1);
}

struct OrderCase {
  const char* what;
  std::vector<PluginSpec> plugins;
  std::vector<float> keys;
  Rows expected;
};

TEST_F(GroupedListTest, InsertionOrder) {
  const std::vector<OrderCase> cases = {
      {"ascending sort key", {{.title = L"1", .company = L"a"}, {.title = L"2", .company = L"b"},
                              {.title = L"3", .company = L"c"}},
       {-2, -4, -1}, {L"2", L"1", L"3"}},
      {"a plug-in joins its company, ahead of its first row",
       {{.title = L"1", .company = L"a"}, {.title = L"2", .company = L"b"}, {.title = L"3", .company = L"a"}},
       {-4, -2, -4}, {L"3", L"1", L"2"}},
      {"a plug-in joins its company at the first such row from the key on",
       {{.title = L"1", .company = L"a"}, {.title = L"2", .company = L"b"}, {.title = L"3", .company = L"b"}},
       {-4, -1, -4}, {L"1", L"3", L"2"}},
      {"rated before unrated among equal keys",
       {{.title = L"r1", .company = L"a", .legacyId = 5}, {.title = L"u", .company = L"b", .legacyId = 70000},
        {.title = L"r2", .company = L"c", .legacyId = 6}},
       {-2, -2, -2}, {L"r1", L"r2", L"u"}},
      {"a new unrated row goes before unrated rows of the same key",
       {{.title = L"u1", .company = L"a", .legacyId = 80000}, {.title = L"u2", .company = L"b", .legacyId = 70001}},
       {-2, -2}, {L"u2", L"u1"}},
  };
  for (const OrderCase& c : cases) {
    list->ClearAll();
    for (size_t i = 0; i < c.plugins.size(); ++i) AddAs(kGroupCleanable, c.plugins[i], c.keys[i]);
    Rows got = Layout();
    ASSERT_FALSE(got.empty());
    got.erase(got.begin());
    EXPECT_EQ(got, c.expected) << c.what << ": " << Utf8(got);
  }
}

// The place of each new row against the rules walked over the list's own records, in a group of
// thousands of rows (many times what the list keeps together for the walk), with rows deleted on
// the way.
TEST_F(GroupedListTest, PlacesFollowTheRulesInALongGroup) {
  auto expected = [this](float key, const std::wstring& name) {
    const int heading = list->FindHeadingRow(kGroupCleanable);
    ListRowRecord h;
    if (heading < 0 || !list->GetRowRecord(heading, h)) return -2;
    const int end = std::min(heading + h.count, list->GetItemCount());
    ListRowRecord r;
    int p = heading + 1;
    while (p < end && !(list->GetRowRecord(p, r) && r.sortKey >= key)) ++p;
    for (int q = p; q < end; ++q)
      if (list->GetRowRecord(q, r) && r.name == name) return q;
    for (; p < end; ++p) {
      if (!list->GetRowRecord(p, r) || !r.entry) continue;
      if (r.sortKey == key && r.legacyId < 70000) continue;
      return p;
    }
    return end;
  };
  std::mt19937 random(11);
  const float keys[] = {-4, -2, -1, -0.5f};
  list->SetRedraw(false);
  int wrong = 0;
  for (int i = 0; i < 3000 && wrong < 5; ++i) {
    if (i % 7 == 6) {
      // A row of the group deleted.
      const int rows = list->GetItemCount();
      if (rows > 2) list->DeleteRow(1 + static_cast<int>(random() % static_cast<unsigned>(rows - 1)));
    }
    const float key = keys[random() % 4];
    // Companies joined by many rows, and now and then one of a company not yet listed.
    const std::wstring company = i % 50 == 0 ? L"单独 " + std::to_wstring(i) : L"公司 " + std::to_wstring(random() % 40);
    const int legacyId = random() % 3 == 0 ? 70000 + i : 1 + i;
    list->SetCleanableGroupHeader(L"");
    const int want = expected(key, company);
    const int got = list->AddCleanablePlugin(Entry({.title = std::to_wstring(i), .company = company, .legacyId = legacyId}),
                                             key, company, 1, L"");
    if (got != want) {
      ++wrong;
      ADD_FAILURE() << "plug-in " << i << " went to row " << got << ", the rules say " << want;
    }
  }
  list->SetRedraw(true);
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(list->GetItemCount(), 2000);
}

TEST_F(GroupedListTest, GroupsStaySeparate) {
  // Same company and key in two groups: each row stays under its own heading.
  AddAs(kGroupBad, {.title = L"b1", .company = L"x"}, -1);
  AddAs(kGroupKeep, {.title = L"k1", .company = L"x"}, -1);
  AddAs(kGroupBad, {.title = L"b2", .company = L"x"}, -1);
  AddAs(kGroupKeep, {.title = L"k2", .company = L"x"}, -1);
  EXPECT_EQ(Layout(), (Rows{L"#差评插件（2）", L"b2", L"b1", L"#建议保留的插件（2）", L"k2", L"k1"})) << Utf8(Layout());
}

// The page's show-all: plug-ins held back while the link was visible were counted into the keep
// heading and are then added uncounted; they belong under that heading, not with the first
// heading of the list.
TEST_F(GroupedListTest, UncountedRowsStayUnderTheirHeading) {
  AddAs(kGroupBad, {.title = L"b", .company = L""}, -4);
  AddAs(kGroupCleanable, {.title = L"c", .company = L"x"}, -2);
  list->SetKeepGroupHeader(L"");
  list->UpdateGroupCount(kGroupKeep, +1);
  list->UpdateGroupCount(kGroupKeep, +1);
  EXPECT_EQ(list->GetItemText(list->FindHeadingRow(kGroupKeep), 0), L"建议保留的插件（2）");

  list->AddKeepPlugin(Entry({.title = L"k1", .company = L""}), -1, L"", 0, L"");
  list->AddKeepPlugin(Entry({.title = L"k2", .company = L"x"}), -1, L"x", 0, L"");
  EXPECT_EQ(Layout(), (Rows{L"#差评插件（1）", L"b", L"#可以清理的插件（1）", L"c", L"#建议保留的插件（2）", L"k1", L"k2"}))
      << Utf8(Layout());
}

TEST_F(GroupedListTest, RecordsReadBack) {
  FakePluginEntry* e = Entry({.title = L"t", .company = L"co"});
  list->SetCleanableGroupHeader(L"");
  const int row = list->AddCleanablePlugin(e, -2.5f, L"co", 1, L"文字");
  ASSERT_EQ(row, 1);
  EXPECT_EQ(list->GetItemText(row, 0), L"文字");

  ListRowRecord heading, plugin;
  ASSERT_TRUE(list->GetRowRecord(0, heading));
  ASSERT_TRUE(list->GetRowRecord(1, plugin));
  EXPECT_EQ(heading.kind, kGroupCleanable);
  EXPECT_EQ(heading.count, 2);
  EXPECT_EQ(heading.entry, nullptr);
  EXPECT_EQ(heading.name, L"");
  EXPECT_EQ(plugin.kind, kKindCleanablePlugin);
  EXPECT_FLOAT_EQ(plugin.sortKey, -2.5f);
  EXPECT_EQ(plugin.entry, e);
  EXPECT_EQ(plugin.count, 1);
  EXPECT_EQ(plugin.name, L"co");
  EXPECT_EQ(static_cast<int>(list->GetItemData(0)), heading.key);
  EXPECT_EQ(static_cast<int>(list->GetItemData(1)), plugin.key);
  EXPECT_NE(heading.key, plugin.key);
  EXPECT_EQ(list->FindEntryRow(e), 1);
  EXPECT_EQ(list->FindEntryRow(nullptr), 0) << "a heading row holds no entry";

  ListRowRecord none;
  EXPECT_FALSE(list->GetRowRecord(2, none));
  EXPECT_FALSE(list->GetRowRecord(-1, none));

  // Kinds of the three groups.
  AddAs(kGroupBad, {}, -4);
  AddAs(kGroupKeep, {}, -1);
  ASSERT_TRUE(list->GetRowRecord(1, plugin));
  EXPECT_EQ(plugin.kind, kKindBadPlugin);
  ASSERT_TRUE(list->GetRowRecord(list->GetItemCount() - 1, plugin));
  EXPECT_EQ(plugin.kind, kKindKeepPlugin);
}

// Rows that come and go by list-view messages sent from outside keep their records.
TEST_F(GroupedListTest, RecordsFollowRowsMovedByOthers) {
  AddAs(kGroupCleanable, {.title = L"a", .company = L"a"}, -2);
  AddAs(kGroupCleanable, {.title = L"b", .company = L"b"}, -2);
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  item.iItem = 0;
  item.pszText = const_cast<wchar_t*>(L"foreign");
  ASSERT_EQ(list->Send(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)), 0);
  EXPECT_EQ(Layout(), (Rows{L"~", L"#可以清理的插件（2）", L"a", L"b"})) << Utf8(Layout());
  ASSERT_TRUE(list->Send(LVM_DELETEITEM, 2));
  EXPECT_EQ(Layout(), (Rows{L"~", L"#可以清理的插件（2）", L"b"})) << Utf8(Layout());
  // Sorted by item data: the order is read again from the list view.
  list->Send(LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(+[](LPARAM a, LPARAM b, LPARAM) -> int {
    return a < b ? 1 : a > b ? -1 : 0;
  }));
  for (int row = 0; row < list->GetItemCount(); ++row) {
    ListRowRecord r;
    if (list->GetRowRecord(row, r)) {
      EXPECT_EQ(r.key, static_cast<int>(list->GetItemData(row))) << row;
    }
  }
  EXPECT_EQ(list->FindEntryRow(entries[1].get()), Layout()[0] == L"b" ? 0 : (Layout()[1] == L"b" ? 1 : 2));
  list->Send(LVM_DELETEALLITEMS);
  EXPECT_EQ(list->FindEntryRow(entries[1].get()), -1);
}

TEST_F(GroupedListTest, ItemStateQueryOfAHeading) {
  AddAs(kGroupCleanable, {}, -2);
  EXPECT_EQ(static_cast<UINT>(list->Send(LVM_GETITEMSTATE, 0, static_cast<LPARAM>(0xFFFFFFFF))), 0xFFFFFFFFu);
  EXPECT_NE(static_cast<UINT>(list->Send(LVM_GETITEMSTATE, 1, static_cast<LPARAM>(0xFFFFFFFF))), 0xFFFFFFFFu);
  EXPECT_EQ(list->GetItemState(0, LVIS_SELECTED), 0u) << "other queries reach the control";
}

TEST_F(GroupedListTest, RowsAreFiftyPixelsHigh) {
  AddAs(kGroupCleanable, {}, -2);
  RECT r = Bounds(1);
  EXPECT_EQ(r.bottom - r.top, 50);
  EXPECT_NE(list->Style() & LVS_OWNERDRAWFIXED, 0u);
  EXPECT_NE(list->Tooltip(), nullptr) << "made at the first measurement";
}

const std::vector<std::wstring> kThreeCategories = {
    L"HKLM\\SOFTWARE\\Microsoft\\Internet Explorer\\Toolbar\\{T}",
    L"HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Browser Helper Objects\\{B}",
    L"HKCR\\CLSID\\{C}",
    L"HKLM\\SOFTWARE\\Microsoft\\Internet Explorer\\Toolbar\\{Second}",
};

TEST_F(GroupedListTest, DetailRowsOnePerCategory) {
  AddAs(kGroupCleanable, {.title = L"one", .registries = {L"HKCR\\CLSID\\{x}", L"HKCR\\CLSID\\{y}"}}, -2);
  const int row = AddAs(kGroupCleanable, {.title = L"three", .company = L"z", .registries = kThreeCategories}, -2);
  AddAs(kGroupCleanable, {.title = L"after", .company = L"w"}, -2);
  ListRowRecord one, three;
  ASSERT_TRUE(list->GetRowRecord(1, one));
  ASSERT_TRUE(list->GetRowRecord(row, three));
  EXPECT_FALSE(list->IsExpandable(one.key)) << "one category: nothing to expand";
  ASSERT_TRUE(list->IsExpandable(three.key));
  EXPECT_FALSE(list->IsExpanded(three.key));
  const int before = list->GetItemCount();

  list->ToggleDetails(three.key);
  EXPECT_TRUE(list->IsExpanded(three.key));
  ASSERT_EQ(list->GetItemCount(), before + 3);
  // Directly below, the last created first: descending category order.
  const std::wstring categories[] = {L"IE Toolbar", L"Com Registry", L"BHO"};
  int previousKey = INT_MAX;
  for (int i = 0; i < 3; ++i) {
    DetailRecord d;
    ASSERT_TRUE(list->GetDetailRecord(row + 1 + i, d));
    EXPECT_EQ(d.category, categories[i]);
    EXPECT_EQ(d.parentKey, three.key);
    const int key = static_cast<int>(list->GetItemData(row + 1 + i));
    EXPECT_LT(key, previousKey);
    EXPECT_GE(key, 0x8000);
    previousKey = key;
    ListRowRecord none;
    EXPECT_FALSE(list->GetRowRecord(row + 1 + i, none)) << "detail rows have no record";
  }
  DetailRecord toolbar;
  ASSERT_TRUE(list->GetDetailRecord(row + 1, toolbar));
  EXPECT_EQ(toolbar.path, L"hklm\\software\\microsoft\\internet explorer\\toolbar\\{t}");
  EXPECT_EQ(toolbar.description, L"该插件添加了IE工具条");
  EXPECT_EQ(Layout().back(), L"after");

  // Collapsing takes exactly the detail rows away.
  list->ToggleDetails(three.key);
  EXPECT_EQ(list->GetItemCount(), before);
  EXPECT_EQ(Layout(), (Rows{L"#可以清理的插件（3）", L"one", L"three", L"after"})) << Utf8(Layout());

  list->ToggleDetails(one.key);
  EXPECT_EQ(list->GetItemCount(), before) << "a row without expand box does not toggle";
}

TEST_F(GroupedListTest, DeletingAnExpandedRowTakesItsDetails) {
  const int row = AddAs(kGroupCleanable, {.title = L"three", .registries = kThreeCategories}, -2);
  AddAs(kGroupCleanable, {.title = L"after", .company = L"other"}, -2);
  ListRowRecord three;
  ASSERT_TRUE(list->GetRowRecord(row, three));
  list->ToggleDetails(three.key);
  ASSERT_EQ(list->GetItemCount(), 6);
  EXPECT_EQ(list->DeleteRow(row), 1);
  EXPECT_EQ(Layout(), (Rows{L"#可以清理的插件（1）", L"after"})) << Utf8(Layout());
  EXPECT_FALSE(list->IsExpandable(three.key));
}

TEST_F(GroupedListTest, CollapseAllClosesEveryOpenRow) {
  AddAs(kGroupCleanable, {.title = L"a", .company = L"a", .registries = kThreeCategories}, -2);
  AddAs(kGroupCleanable, {.title = L"b", .company = L"b", .registries = kThreeCategories}, -2);
  AddAs(kGroupCleanable, {.title = L"c", .company = L"c", .registries = kThreeCategories}, -2);
  ListRowRecord a, c;
  ASSERT_TRUE(list->GetRowRecord(1, a));
  ASSERT_TRUE(list->GetRowRecord(3, c));
  list->ToggleDetails(a.key);
  list->ToggleDetails(c.key);
  ASSERT_EQ(list->GetItemCount(), 10);
  list->CollapseAll();
  EXPECT_EQ(Layout(), (Rows{L"#可以清理的插件（3）", L"a", L"b", L"c"})) << Utf8(Layout());
  EXPECT_FALSE(list->IsExpanded(a.key));
  EXPECT_FALSE(list->IsExpanded(c.key));
}

// Row keys share their range with the first detail keys: some 30,000 plug-ins with two categories
// each use up every one of them, and the rows beyond must still have keys of their own.
TEST_F(GroupedListTest, EveryRowKeepsItsOwnKeyPastTheSharedRange) {
  constexpr int kPlugins = 33000;
  const std::vector<std::wstring> twoCategories = {kThreeCategories[0], kThreeCategories[1]};
  list->SetRedraw(false);  // a row costs a repaint of the list otherwise
  for (int i = 0; i < kPlugins; ++i) AddAs(kGroupCleanable, {.registries = twoCategories}, -2);
  list->SetRedraw(true);
  ASSERT_EQ(list->GetItemCount(), kPlugins + 1);
  std::set<int> keys;
  int wrong = 0;
  for (int row = 1; row <= kPlugins; ++row) {
    ListRowRecord r;
    if (!list->GetRowRecord(row, r) || r.key != static_cast<int>(list->GetItemData(row))) ++wrong;
    keys.insert(static_cast<int>(list->GetItemData(row)));
  }
  EXPECT_EQ(wrong, 0) << "rows whose record is another row's";
  EXPECT_EQ(keys.size(), static_cast<size_t>(kPlugins)) << "keys handed out twice";
  // A key given back is used again before any past the range (a plug-in joins its company's rows
  // at their top, so the first one made is the last row).
  ASSERT_EQ(list->DeleteRow(kPlugins), 1);
  const int row = AddAs(kGroupCleanable, {}, -2);
  ListRowRecord added;
  ASSERT_TRUE(list->GetRowRecord(row, added));
  EXPECT_LE(added.key, 60000);
}

TEST(RowKeys, CountersWrapAndSkipKeysInUse) {
  // Row keys run 2..60000 and wrap to 2.
  std::set<int> seen;
  int wraps = 0, previous = lists::NewRowKey(nullptr);
  for (int i = 0; i < 60001; ++i) {
    const int key = lists::NewRowKey(nullptr);
    EXPECT_GE(key, 2);
    EXPECT_LE(key, 60000);
    if (key < previous) {
      ++wraps;
      EXPECT_EQ(key, 2);
      EXPECT_EQ(previous, 60000);
    }
    previous = key;
  }
  EXPECT_EQ(wraps, 1);

  // Detail keys run 0x8001..0xFFFFFE and wrap to 0x8000.
  previous = lists::NewDetailKey(nullptr);
  wraps = 0;
  for (int i = 0; i < 0xFFFFFF - 0x8000 + 1; ++i) {
    const int key = lists::NewDetailKey(nullptr);
    if (key < previous) {
      ++wraps;
      EXPECT_EQ(key, 0x8000);
      EXPECT_EQ(previous, 0xFFFFFE);
    }
    previous = key;
  }
  EXPECT_EQ(wraps, 1);

  // A key held by the list is not handed out again.
  int next = lists::NewRowKey(nullptr) + 1;
  while (next > 59990) next = lists::NewRowKey(nullptr) + 1;
  EXPECT_EQ(lists::NewRowKey([next](int k) { return k == next; }), next + 1);
}

}  // namespace
}  // namespace listtest
