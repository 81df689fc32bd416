/*
 * Manages a grouped plug-in list whose rows can unfold into detail rows. A row's key leads to its
 * data: records_ for headings and plug-ins, details_ for detail rows, expanded_ for rows that can
 * unfold. facts_ mirrors the rows by index with the values the insertion search compares, and the
 * row hooks keep it and the heading hints in step. A heading must be set before counted rows are
 * added; counted additions and deletions then pass through UpdateGroupCount, which renews the
 * heading's text or removes a heading left without rows.
 */
#include "lists/ListCtrlEx2.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "dialogs/EntryClassification.h"
#include "engine/EngineProperty.h"
#include "framework/Text.h"
#include "lists/RowKeys.h"
#include "resources/resource.h"
#include "services/SuiteServices.h"
#include "uikit/UIConfig.h"

namespace {

constexpr int kUnratedLegacyId = 70000;  // plug-ins from this id on have no rating yet
constexpr int kConfirmKeepStyle = 0x30;  // exclamation
// Row keys past the shared counters' ranges (detail keys end below this one).
constexpr int kOverflowKeyStart = 0x1000000;

}  // namespace

// Without the kit the star images stay empty, and LoadStars passes over them.
CListCtrlEx2::CListCtrlEx2(const UIConfig* config) : config_(config) {
  if (services::Kit()) {
    grayStar_ = KitImage::Create();
    yellowStar_ = KitImage::Create();
    redStar_ = KitImage::Create();
  }
  LoadStars();
}

CListCtrlEx2::~CListCtrlEx2() = default;

void CListCtrlEx2::SetConfig(const UIConfig* config) {
  config_ = config;
  LoadStars();
}

void CListCtrlEx2::LoadStars() {
  // The size comes from the grey star alone and stays 0 by 0 without a configuration or while that
  // image is empty.
  starSize_ = SIZE{0, 0};
  if (!config_) return;
  auto load = [this](KitImage& image, const wchar_t* name) {
    std::wstring path;
    if (image && config_->GetPicturePath(name, path)) image->LoadFile(path.c_str(), 0);
  };
  load(grayStar_, L"GrayStar");
  load(redStar_, L"RedStar");
  load(yellowStar_, L"YellowStar");
  if (grayStar_ && !grayStar_->IsEmpty()) grayStar_->GetSize(&starSize_);
}

int CListCtrlEx2::NewKey(bool detail) {
  // A key must be free in both maps, because the key alone tells whether a row is a detail row or
  // has a record.
  auto inUse = [this](int key) { return records_.count(key) != 0 || details_.count(key) != 0; };
  if (detail) return lists::NewDetailKey(inUse);
  // The row keys share their range with the first detail keys, so some 30,000 plug-in rows with
  // their detail rows use every one of them; a key handed out twice would make two rows one. Rows
  // beyond that take keys above both ranges.
  if (!rowKeysFull_) {
    const int key = lists::NewRowKey(inUse);
    // NewRowKey can return a key in use once its range is full, hence this second test. The flag
    // then spares later calls the vain search until DeleteRow or ClearAll gives keys back.
    if (!inUse(key)) return key;
    rowKeysFull_ = true;
  }
  if (overflowKey_ < kOverflowKeyStart) overflowKey_ = kOverflowKeyStart;
  while (inUse(overflowKey_)) ++overflowKey_;
  return overflowKey_++;
}

int CListCtrlEx2::FindKeyRow(int key) const { return RowOfData(key); }

int CListCtrlEx2::HintSlot(int group) const {
  switch (group) {
    case kGroupBad:
      return 0;
    case kGroupKeep:
      return 1;
    case kGroupCleanable:
      return 2;
    default:
      return -1;
  }
}

int CListCtrlEx2::FindHeadingRow(int group) const {
  auto it = headingKeys_.find(group);
  if (it == headingKeys_.end()) return -1;
  const int slot = HintSlot(group);
  if (slot < 0) return FindKeyRow(it->second);
  int& hint = headingRowHint_[slot];
  // A hint counts only while its row still carries the heading's key; otherwise one search by key
  // renews it.
  if (hint < 0 || KeyOfRow(hint) != it->second) hint = FindKeyRow(it->second);
  return hint;
}

// The new slot starts without a record; KeepRecord fills it for headings and plug-ins, while
// detail rows leave it so. A heading hint of 6 becomes 7 for an insertion at row 6 and stays 6 for
// one at row 7.
void CListCtrlEx2::OnRowInserted(int row) {
  facts_.Insert(static_cast<size_t>(row), NoRecordFacts());
  for (int& hint : headingRowHint_)
    if (hint >= row) ++hint;
}

void CListCtrlEx2::OnRowRemoved(int row) {
  if (row >= 0) facts_.Erase(static_cast<size_t>(row));
  for (int& hint : headingRowHint_) {
    if (hint == row) hint = -1;
    else if (hint > row) --hint;
  }
}

void CListCtrlEx2::OnRowsReset() {
  const size_t rows = static_cast<size_t>(RowCount());
  std::vector<RowFacts> facts(rows, NoRecordFacts());
  for (size_t row = 0; row < rows; ++row)
    if (const ListRowRecord* record = RecordOfRow(static_cast<int>(row))) facts[row] = FactsOf(*record);
  facts_.Assign(facts);
  for (int& hint : headingRowHint_) hint = -1;
}

// NaN fails every ordered comparison, so a search by key passes over such a row whatever key is
// sought.
CListCtrlEx2::RowFacts CListCtrlEx2::NoRecordFacts() {
  return RowFacts{std::numeric_limits<float>::quiet_NaN(), kNoName, 0};
}

CListCtrlEx2::RowFacts CListCtrlEx2::FactsOf(const ListRowRecord& record) {
  RowFacts facts{};
  facts.sortKey = record.sortKey;
  // A known name keeps its id; a new one gets the map's size before the insertion, so ids run 0,
  // 1, 2. They stay unique only while no name is taken out of the map.
  facts.nameId = nameIds_.emplace(record.name, static_cast<int>(nameIds_.size())).first->second;
  facts.flags = 0;
  if (record.entry) facts.flags |= kFactEntry;
  if (record.legacyId < kUnratedLegacyId) facts.flags |= kFactRated;
  if (lists::IsHeadingKind(record.kind)) facts.flags |= kFactHeading;
  return facts;
}

void CListCtrlEx2::SetFacts(size_t row, const RowFacts& facts) { facts_.Set(row, facts); }

// Files the record and refreshes the row's facts together. A changed sort key, name, entry, legacy
// id or kind must come through here, or the insertion search compares old values. The count is not
// among the facts, so UpdateGroupCount can write it in place.
void CListCtrlEx2::KeepRecord(int row, const ListRowRecord& record) {
  records_[record.key] = record;
  if (row >= 0 && row < static_cast<int>(facts_.size())) SetFacts(static_cast<size_t>(row), FactsOf(record));
}

// AddPlugin makes an entry only for rows with more than one category, so false means either
// collapsed or nothing to unfold.
bool CListCtrlEx2::IsExpanded(int key) const {
  auto it = expanded_.find(key);
  return it != expanded_.end() && it->second != 0;
}

bool CListCtrlEx2::GetDetailRecord(int row, DetailRecord& out) const {
  if (row < 0 || row >= RowCount()) return false;
  auto it = details_.find(KeyOfRow(row));
  if (it == details_.end()) return false;
  out = it->second;
  return true;
}

int CListCtrlEx2::SetGroupHeader(int group, const std::wstring& text) {
  const int existing = FindHeadingRow(group);
  if (existing >= 0) {
    SetItemText(existing, 0, text);
    return existing;
  }
  // Groups keep a fixed order: bad at the top, cleanable just above keep, keep at the end.
  int position = RowCount();
  if (group == kGroupBad) {
    position = 0;
  } else if (group == kGroupCleanable) {
    const int keep = FindHeadingRow(kGroupKeep);
    if (keep >= 0) position = keep;
  }
  const int key = NewKey(false);
  const int row = InsertRow(position, text, key);
  if (row < 0) return -1;
  ListRowRecord record;
  record.key = key;
  record.kind = group;
  record.count = 1;
  KeepRecord(row, record);
  headingKeys_[group] = key;
  return row;
}

// Three rules are tried in turn: the first key not below the new one, then the first row of the
// same company from there on, and failing that the end of the rated rows of equal key. A counted
// row needs a heading; an uncounted one without a heading is placed among all rows.
int CListCtrlEx2::FindInsertPosition(int group, float sortKey, const std::wstring& name, int countIt) const {
  const int rows = std::min(RowCount(), static_cast<int>(facts_.size()));
  auto at = [](size_t row) { return static_cast<int>(row); };
  int begin = 0;
  int end = rows;
  const int heading = FindHeadingRow(group);
  if (countIt) {
    if (heading < 0) return -1;
    begin = heading + 1;
    // The count includes the heading, so a heading at row 4 with count 3 gives the range 5 up to,
    // but not including, 7.
    end = std::min(heading + RecordOfRow(heading)->count, rows);
  } else if (heading >= 0) {
    // Uncounted rows still belong under their own heading: the group runs to the next heading.
    begin = heading + 1;
    end = at(facts_.FindIf(begin, rows, [](const RowFacts& f) { return (f.flags & kFactHeading) != 0; }));
  }
  end = std::max(end, begin);

  // The first row with a record whose key is not below the new one (a row without record has NaN).
  const int p = at(facts_.FirstKeyNotBelow(begin, end, sortKey));
  // A plug-in joins the rows of its company.
  auto id = nameIds_.find(name);
  if (id != nameIds_.end()) {
    const int nameId = id->second;
    const int q = at(facts_.FirstName(p, end, nameId));
    if (q < end) return q;
  }
  // Among equal keys, rated plug-ins stay ahead of the new row. The legacy id is the one kept in the
  // record: reading it from the engine for every row of equal key made each insertion cost a
  // property read per row of its group. Rows without record and headings are passed over.
  return at(facts_.FindIf(p, end, [sortKey](const RowFacts& f) {
    // For key 5 and rows 5 rated, 5 unrated, 7, the search stops at the unrated 5, so the new row
    // lands between the first two.
    return (f.flags & kFactEntry) && !(f.sortKey == sortKey && (f.flags & kFactRated));
  }));
}

int CListCtrlEx2::AddPlugin(int group, int kind, IAntiPluginEntry* entry, float sortKey, const std::wstring& name,
                            int countIt, const std::wstring& itemText, int legacyId) {
  const int position = FindInsertPosition(group, sortKey, name, countIt);
  if (position < 0) return -1;
  const int key = NewKey(false);
  const int row = InsertRow(position, itemText, key);
  if (row < 0) return -1;
  ListRowRecord record;
  record.key = key;
  record.kind = kind;
  record.sortKey = sortKey;
  record.entry = entry;
  // A legacy id passed in by the caller saves a property read from the engine.
  if (!entry)
    record.legacyId = 0;
  else
    record.legacyId = legacyId == kLegacyIdFromEntry ? engine::LegacyIdOf(entry) : legacyId;
  record.count = 1;
  record.name = name;
  KeepRecord(row, record);
  // A single category is stored but gets no entry in expanded_, so its row cannot unfold. Rows
  // that can unfold start collapsed.
  if (LoadDetails(entry, key) > 1) expanded_[key] = 0;
  // Done last, with row and record in place. The heading's count is now at least 2, so the heading
  // stays and the returned row index still holds.
  if (countIt) UpdateGroupCount(group, +1);
  return row;
}

// Stores one detail record per category, linked to the plug-in row by parentKey. It inserts no
// rows; ToggleDetails does that when the row unfolds.
int CListCtrlEx2::LoadDetails(IAntiPluginEntry* entry, int rowKey) {
  if (!entry) return 0;
  std::vector<std::wstring> registries;
  ReadMultiStringProperty(entry, "Registries", registries);
  if (registries.empty()) return 0;
  EntryCategorySet categories;
  ClassifyRegistryEntries(registries, categories);
  for (const EntryCategoryRecord& c : categories) {
    DetailRecord detail;
    detail.description = c.description;
    detail.category = c.category;
    detail.path = c.path;
    detail.parentKey = rowKey;
    details_[NewKey(true)] = std::move(detail);
  }
  return static_cast<int>(categories.size());
}

void CListCtrlEx2::UpdateGroupCount(int group, int delta) {
  const int heading = FindHeadingRow(group);
  if (heading < 0 || heading >= RowCount()) return;
  ListRowRecord* record = RecordOfKey(KeyOfRow(heading));
  if (!record) return;
  const int count = record->count + delta;
  // A count going from 3 to 2 shows 1 in the text; from 2 to 1 only the heading is left and it is
  // deleted. DeleteRow calls back here, but has dropped the heading's key by then, so the second
  // call finds no heading and returns.
  if (count <= 1) {
    DeleteRow(heading);
    return;
  }
  record->count = count;
  UINT text = IDS_GROUP_CLEANABLE;
  if (group == kGroupBad) text = IDS_GROUP_BAD;
  if (group == kGroupKeep) text = IDS_GROUP_KEEP;
  SetItemText(heading, 0, fw::FormatText(text, count - 1));
}

void CListCtrlEx2::EraseDetailsOf(int rowKey) {
  for (auto it = details_.begin(); it != details_.end();)
    it = it->second.parentKey == rowKey ? details_.erase(it) : std::next(it);
}

int CListCtrlEx2::DeleteRow(int row) {
  if (row < 0 || row >= RowCount()) return 0;
  const int key = KeyOfRow(row);
  rowKeysFull_ = false;  // keys are given back

  auto expanded = expanded_.find(key);
  if (expanded != expanded_.end()) {
    if (expanded->second) {
      // Each removal pulls the next detail row up to row + 1, so one index serves for them all.
      // The detail records set the number of removals and must therefore outlive this loop.
      for (const auto& [detailKey, detail] : details_)
        if (detail.parentKey == key) DeleteItem(row + 1);
    }
    expanded_.erase(expanded);
  }
  // Detail records of a collapsed row (or of a row with one category) go with it as well.
  EraseDetailsOf(key);

  const ListRowRecord* record = RecordOfKey(key);
  if (!record) {
    // A detail row deleted on its own no longer counts for its plug-in row.
    details_.erase(key);
    DeleteItem(row);
    return 1;
  }
  // Copied out because the record is gone after the erase below.
  const int group = lists::GroupOfKind(record->kind);
  if (lists::IsHeadingKind(record->kind)) headingKeys_.erase(record->kind);
  records_.erase(key);
  DeleteItem(row);
  UpdateGroupCount(group, -1);
  return 1;
}

int CListCtrlEx2::DeleteEntryRow(IAntiPluginEntry* entry) {
  const int row = FindEntryRow(entry);
  return row < 0 ? 0 : DeleteRow(row);
}

int CListCtrlEx2::FindEntryRow(IAntiPluginEntry* entry) const {
  const int rows = RowCount();
  for (int row = 0; row < rows; ++row) {
    const ListRowRecord* r = RecordOfRow(row);
    if (r && r->entry == entry) return row;
  }
  return -1;
}

// Each insertion at row + 1 pushes the earlier ones down, so details appear in the reverse of the
// map's order. Collapsing removes one row per detail record, so records and visible detail rows
// must match in number.
void CListCtrlEx2::ToggleDetails(int key) {
  auto it = expanded_.find(key);
  if (it == expanded_.end()) return;
  it->second = it->second ? 0 : 1;
  const bool expand = it->second != 0;
  const int row = FindKeyRow(key);
  if (row < 0) return;
  for (const auto& [detailKey, detail] : details_) {
    if (detail.parentKey != key) continue;
    if (expand) {
      InsertRow(row + 1, L"", detailKey);
    } else {
      DeleteItem(row + 1);
    }
  }
  Invalidate(true);
}

void CListCtrlEx2::CollapseAll() {
  // Keys are gathered first because ToggleDetails writes the flags read here, and keys, unlike row
  // indexes, survive the rows' moves.
  std::vector<int> open;
  for (const auto& [key, flag] : expanded_)
    if (flag) open.push_back(key);
  for (int key : open) ToggleDetails(key);
}

void CListCtrlEx2::ClearAll() {
  // The maps are emptied before the rows, so facts rebuilt from them cannot bring back an old
  // record.
  details_.clear();
  expanded_.clear();
  records_.clear();
  headingKeys_.clear();
  rowKeysFull_ = false;
  DeleteAllItems();
}

void CListCtrlEx2::DeleteLastRows(int count) {
  // Going from the bottom up keeps the remaining indexes valid, and a count above the number of
  // rows ends at row 0. DeleteItem leaves the heading counts as they are.
  for (int row = GetItemCount() - 1; row >= 0 && count > 0; --row, --count) DeleteItem(row);
}

void CListCtrlEx2::SetShowAllVisible(bool visible) {
  const int flag = visible ? 1 : 0;
  if (flag == showAllVisible_) return;
  showAllVisible_ = flag;
  // The heading's text may stay as it was, and then nothing else would repaint the link.
  const int heading = FindHeadingRow(kGroupKeep);
  // With no window or no keep heading, storing the flag is all there is to do.
  if (heading < 0 || !IsWindow()) return;
  RECT r{};
  if (GetItemRect(heading, &r, LVIR_BOUNDS)) ::InvalidateRect(Hwnd(), &r, TRUE);
}

// Headings are passed over, and a list without plug-in rows gives false, not true.
bool CListCtrlEx2::AllPluginRowsTicked() const {
  bool any = false;
  for (const auto& [key, record] : records_) {
    if (!lists::IsPluginRecord(record)) continue;
    if (!IsKeyTicked(key)) return false;
    any = true;
  }
  return any;
}

void CListCtrlEx2::OnTicksChanged() {
  if (ticksListener_) ticksListener_();
}

int CListCtrlEx2::ConfirmKeepPlugin(HWND owner) {
  const KitButton buttons[] = {
      services::MakeKitButton(1, fw::LoadText(IDS_CONTINUE_REPAIR)),
      services::MakeKitButton(2, fw::LoadText(IDS_KEEP_CANCEL)),
  };
  // The buttons carry 1 for continue and 2 for cancel. The 2 before the array is its length and
  // must change with it.
  return services::KitMessageBoxButtons(owner, fw::LoadText(IDS_CONFIRM_KEEP_PLUGIN),
                                        fw::LoadText(IDS_PLUGIN_CLEAN_CAPTION), 2, buttons, kConfirmKeepStyle);
}
