#pragma once
// The grouped list as the page sets it up: five columns inserted in the page's order, label tips,
// full-row select and check boxes, rows of 50 pixels, an owner, and the test configuration.
#include <memory>
#include <string>
#include <vector>

#include "framework/ComPtr.h"
#include "lists/ListCtrlEx2.h"
#include "tests/classification/FakePluginEntry.h"
#include "tests/lists/ListTestSupport.h"

namespace listtest {

inline UIConfig& SharedConfig() {
  static UIConfig* config = [] {
    static fw::ComApartment com;
    auto* c = new UIConfig;
    EXPECT_TRUE(LoadTestConfig(*c, TempFolder()));
    return c;
  }();
  return *config;
}

// A plug-in as the engine describes it.
struct PluginSpec {
  std::wstring title = L"插件";
  std::wstring company = L"公司";
  int cleanType = 2;
  int legacyId = 100;
  int legacyScore = 75;
  int votable = 1;  // -1: property absent
  std::wstring description = L"说明";
  std::vector<std::wstring> registries;
};

inline std::unique_ptr<FakePluginEntry> MakeEntry(const PluginSpec& spec) {
  auto e = std::make_unique<FakePluginEntry>();
  e->Set(L"Title", spec.title).Set(L"Company", spec.company).Set(L"Description", spec.description);
  e->Set(L"CleanType", std::to_wstring(spec.cleanType)).Set(L"LegacyID", std::to_wstring(spec.legacyId));
  e->Set(L"LegacyScore", std::to_wstring(spec.legacyScore));
  if (spec.votable >= 0) e->Set(L"IsVotable", std::to_wstring(spec.votable));
  if (!spec.registries.empty()) e->lists["Registries"] = spec.registries;
  return e;
}

class GroupedListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    parent.Reset();
    HWND view = MakeListView(2003);
    ASSERT_NE(view, nullptr);
    list = std::make_unique<CListCtrlEx2>(&SharedConfig());
    ASSERT_TRUE(list->SubclassDlgItem(2003, parent.Hwnd()));
    // The page inserts column 2 while only column 0 exists: name, company, rating, advice, action.
    list->InsertColumn(0, L"软件名称", LVCFMT_LEFT, 400);
    list->InsertColumn(2, L"评分", LVCFMT_LEFT, 100);
    list->InsertColumn(1, L"公司", LVCFMT_LEFT, 100);
    list->InsertColumn(3, L"清理建议", LVCFMT_LEFT, 100);
    list->InsertColumn(4, L"操作", LVCFMT_LEFT, 50);
    list->SetExtendedStyle(LVS_EX_LABELTIP | LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES);
    list->SetItemHeight(50);
    list->SetOwner(this);
  }
  void TearDown() override {
    HWND w = list->Hwnd();
    list.reset();
    ::DestroyWindow(w);
    entries.clear();
  }

  FakePluginEntry* Entry(const PluginSpec& spec) {
    entries.push_back(MakeEntry(spec));
    return entries.back().get();
  }
  // A plug-in added as the page adds one found by a scan: heading, then the row, counted.
  int AddAs(int group, const PluginSpec& spec, float sortKey) {
    FakePluginEntry* e = Entry(spec);
    switch (group) {
      case kGroupBad:
        list->SetBadGroupHeader(L"");
        return list->AddBadPlugin(e, sortKey, spec.company, 1, L"");
      case kGroupKeep:
        list->SetKeepGroupHeader(L"");
        return list->AddKeepPlugin(e, sortKey, spec.company, 1, L"");
      default:
        list->SetCleanableGroupHeader(L"");
        return list->AddCleanablePlugin(e, sortKey, spec.company, 1, L"");
    }
  }
  // Titles of the rows from top to bottom; headings as "#<column-0 text>", detail rows as "~".
  std::vector<std::wstring> Layout() const {
    std::vector<std::wstring> out;
    for (int row = 0; row < list->GetItemCount(); ++row) {
      ListRowRecord r;
      if (!list->GetRowRecord(row, r)) {
        out.push_back(L"~");
      } else if (lists::IsHeadingKind(r.kind)) {
        out.push_back(L"#" + list->GetItemText(row, 0));
      } else {
        out.push_back(static_cast<FakePluginEntry*>(r.entry)->properties[L"Title"]);
      }
    }
    return out;
  }
  RECT Bounds(int row) const {
    RECT r{};
    list->GetItemRect(row, &r, LVIR_BOUNDS);
    return r;
  }
  RECT Cell(int row, int column) const {
    RECT r{};
    list->GetSubItemRect(row, column, LVIR_BOUNDS, &r);
    return r;
  }
  POINT CheckBoxPoint(int row) const {
    RECT b = Bounds(row);
    return POINT{b.left + 28, b.top + 13};
  }
  POINT PlusBoxPoint(int row) const {
    RECT b = Bounds(row);
    return POINT{b.left + 10, b.top + 13};
  }
  POINT CellPoint(int row, int column) const {
    RECT c = Cell(row, column);
    return POINT{c.left + 20, (c.top + c.bottom) / 2};
  }

  Parent& parent = SharedParent();
  std::unique_ptr<CListCtrlEx2> list;
  std::vector<std::unique_ptr<FakePluginEntry>> entries;
};

}  // namespace listtest
