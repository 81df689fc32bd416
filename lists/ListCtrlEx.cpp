/*
 * Keeps list rows in ascending sort-key order and ties each added row to a record through a random
 * key. AddPlugin finds the place, inserts the row, files the record and raises the count of the
 * group's heading; DeleteRow takes the same things away again. Row indexes shift with these
 * changes, so records are reached by key. Reflected notifications enter at OnReflected and leave
 * for the parent as row-clicked and check-changed messages.
 */
#include "lists/ListCtrlEx.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "lists/ListMessages.h"
#include "services/SuiteServices.h"

namespace {

constexpr int kMaxKey = 32767;
constexpr UINT kTextFormat = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
constexpr UINT kChecked = INDEXTOSTATEIMAGEMASK(2);    // 0x2000
constexpr UINT kUnchecked = INDEXTOSTATEIMAGEMASK(1);  // 0x1000

}  // namespace

CListCtrlEx::CListCtrlEx() { std::srand(static_cast<unsigned>(std::time(nullptr))); }

// The remainder plus 1 keeps keys within 1 to 32767: a draw of 32767 gives 0 + 1 = 1, so 0 is
// never a key. The loop ends only if a key is still free, which AddPlugin checks first.
int CListCtrlEx::NewKey() const {
  int key = 0;
  do {
    key = std::rand() % kMaxKey + 1;
  } while (records_.count(key));
  return key;
}

int CListCtrlEx::FindHeadingRow(int group) const {
  const int rows = RowCount();
  for (int row = 0; row < rows; ++row) {
    const ListRowRecord* r = RecordOfRow(row);
    if (r && r->kind == group) return row;
  }
  return -1;
}

int CListCtrlEx::AddPlugin(int kind, IAntiPluginEntry* entry, float sortKey, int countIt,
                           const std::wstring& itemText) {
  // Every key in use: drawing another one would never end.
  if (records_.size() >= static_cast<size_t>(kMaxKey)) return -1;
  const int group = lists::GroupOfKind(kind);
  int begin = 0;
  int end = RowCount();
  int heading = -1;
  if (countIt) {
    heading = FindHeadingRow(group);
    if (heading < 0) return -1;
    begin = heading + 1;
    // The count includes the heading itself: a heading at row 4 with count 3 covers rows 5 and 6,
    // so end is 7.
    end = std::min(heading + RecordOfRow(heading)->count, end);
  }
  int position = begin;
  while (position < end) {
    const ListRowRecord* r = RecordOfRow(position);
    // Stopping at an equal key puts the new row ahead of its equals: among keys 1, 3, 3, 5 a new 3
    // takes the second place.
    if (r && r->sortKey >= sortKey) break;
    ++position;
  }
  ListRowRecord record;
  record.key = NewKey();
  record.kind = kind;
  record.sortKey = sortKey;
  record.entry = entry;
  record.count = 1;
  const int row = InsertRow(position, itemText, record.key);
  if (row < 0) return -1;
  // Filed only once the row exists, so a failed insertion leaves no record behind.
  records_[record.key] = record;
  if (countIt) {
    if (ListRowRecord* h = RecordOfKey(KeyOfRow(heading))) ++h->count;
  }
  return row;
}

int CListCtrlEx::DeleteRow(int row) {
  if (row < 0 || row >= RowCount()) return 0;
  const int key = KeyOfRow(row);
  const ListRowRecord* record = RecordOfKey(key);
  // Read before the erase, which destroys the record.
  const int group = record ? lists::GroupOfKind(record->kind) : 0;
  records_.erase(key);
  DeleteItem(row);
  const int heading = group ? FindHeadingRow(group) : -1;
  if (heading >= 0) {
    if (ListRowRecord* h = RecordOfKey(KeyOfRow(heading))) --h->count;
  }
  return 1;
}

// Painting and hit testing share this rectangle, so the box drawn is the box that answers a click.
// With top 100 and paint height 20 it starts at 100 + 10 - 7 = 103.
RECT CListCtrlEx::CheckBoxIn(const RECT& item) const {
  const int top = item.top + PaintHeight(item) / 2 - 7;
  return RECT{item.left + 5, top, item.left + 5 + lists::kCheckBoxSize, top + lists::kCheckBoxSize};
}

RECT CListCtrlEx::CheckBoxOf(int row) const {
  RECT item{};
  GetItemRect(row, &item, LVIR_BOUNDS);
  return CheckBoxIn(item);
}

void CListCtrlEx::DrawRowContents(HDC dc, const DRAWITEMSTRUCT& item) {
  const int row = static_cast<int>(item.itemID);
  const RECT& r = item.rcItem;
  fw::CHeaderCtrl header;
  header.Attach(GetHeader());
  if ((GetExtendedStyle() & LVS_EX_CHECKBOXES) && header.Hwnd() && header.GetItemWidth(0) > lists::kCheckBoxSize) {
    const RECT box = CheckBoxIn(r);
    DrawCheckBox(dc, box.left, box.top, GetCheck(row));
  }

  ISkivra* kit = services::Kit();
  IKitFonts* fonts = kit ? kit->GetFonts() : nullptr;
  // Without fonts the row keeps its check box but gets no text.
  if (!fonts) return;
  ::SetBkMode(dc, TRANSPARENT);
  ::SelectObject(dc, fonts->GetFont(0));
  const int columns = header.Hwnd() ? header.GetItemCount() : 0;
  int left = r.left;
  for (int column = 0; column < columns; ++column) {
    const int width = GetColumnWidth(column);
    // The first column leaves room for the check box. From left 0, widths 120 and 80 give cells 25
    // to 120 and 125 to 200.
    RECT cell{left + (column == 0 ? 25 : 5), r.top, left + width, r.bottom};
    const std::wstring text = GetItemText(row, column);
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &cell, kTextFormat);
    left += width;
  }
}

LRESULT CListCtrlEx::Notify(UINT message, WPARAM w) const { return ::SendMessageW(GetParent(), message, w, 0); }

// A click on the box sends the check change first, then the row click. A click on empty space has
// item -1, which skips the box test but is still reported.
void CListCtrlEx::OnClick(const NMITEMACTIVATE& click) {
  const int row = click.iItem;
  if (row >= 0 && row < RowCount()) {
    const RECT box = CheckBoxOf(row);
    if (::PtInRect(&box, click.ptAction)) {
      const bool checked = !GetCheck(row);
      SetCheckByRule(row, checked);
      Notify(lists::kMsgCheckChanged, checked ? 1 : 0);
    }
  }
  Notify(lists::kMsgRowClicked, static_cast<WPARAM>(row));
}

void CListCtrlEx::OnItemChanged(const NMLISTVIEW& change) {
  if (!(change.uChanged & LVIF_STATE)) return;
  // Selection is tested first, so one notification reports either the row or the check, not both.
  if (change.uNewState & LVIS_SELECTED) {
    Notify(lists::kMsgRowClicked, static_cast<WPARAM>(change.iItem));
  } else if (change.uNewState == kChecked || change.uNewState == kUnchecked) {
    Notify(lists::kMsgCheckChanged, change.uNewState == kChecked ? 1 : 0);
  }
}

bool CListCtrlEx::OnReflected(UINT message, WPARAM w, LPARAM l, LRESULT& result) {
  if (message == WM_NOTIFY) {
    auto* header = reinterpret_cast<NMHDR*>(l);
    switch (header->code) {
      case NM_CLICK:
        OnClick(*reinterpret_cast<NMITEMACTIVATE*>(l));
        result = 0;
        return true;
      case LVN_ITEMCHANGED:
        OnItemChanged(*reinterpret_cast<NMLISTVIEW*>(l));
        result = 0;
        return true;
      default:
        break;
    }
  }
  return COwnerDrawList::OnReflected(message, w, l, result);
}
