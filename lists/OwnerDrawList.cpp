/*
 * Runs an owner-drawn list view beside its own copy of the item data and ticks, and paints the
 * rows. An item message enters OnMessage, where TrackItemMessage lets the control act first and
 * then repeats the change in rowData_ and ticked_, so that row lookups need no message. New ticks
 * reach ticked_ through NoteItemChanged, which has to be handed the item-changed reports. Painting
 * arrives in OnReflected and runs through DrawItem to the derived class's DrawRowContents.
 */
#include "lists/OwnerDrawList.h"

#include "framework/ModuleState.h"
#include "resources/resource.h"

namespace lists {
namespace {

// The flags of the position notice that makes a list view measure its rows again.
constexpr UINT kRemeasureFlags = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER;  // 0x216

SIZE BitmapSize(HBITMAP bitmap) {
  BITMAP info{};
  if (!bitmap || !::GetObjectW(bitmap, sizeof(info), &info)) return SIZE{0, 0};
  return SIZE{info.bmWidth, info.bmHeight};
}

}  // namespace

void DrawTransparentBitmap(HDC dc, HBITMAP bitmap, const RECT& target) {
  if (!bitmap) return;
  fw::MemoryDc source(::CreateCompatibleDC(dc));
  fw::SelectObjectScope select(source.get(), bitmap);
  const SIZE size = BitmapSize(bitmap);
  ::TransparentBlt(dc, target.left, target.top, target.right - target.left, target.bottom - target.top,
                   source.get(), 0, 0, size.cx, size.cy, RGB(255, 255, 255));
}

void DrawStretchedBitmap(HDC dc, HBITMAP bitmap, const RECT& target) {
  if (!bitmap) return;
  fw::MemoryDc source(::CreateCompatibleDC(dc));
  fw::SelectObjectScope select(source.get(), bitmap);
  const SIZE size = BitmapSize(bitmap);
  ::StretchBlt(dc, target.left, target.top, target.right - target.left, target.bottom - target.top, source.get(),
               0, 0, size.cx, size.cy, SRCCOPY);
}

// Blits between `source` and a work DC give a copy, a mask of the white pixels and a copy with
// those pixels black. A white pixel ends as mask 1 and image 0, a red one as mask 0 and image red.
// The early return leaves an earlier preparation as it was.
bool MaskedBitmap::Make(HBITMAP bitmap, HDC source) {
  const SIZE size = BitmapSize(bitmap);
  if (!bitmap || !source || size.cx <= 0 || size.cy <= 0) return false;
  size_ = size;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = size.cx;
  info.bmiHeader.biHeight = -size.cy;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  original_.reset(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  image_.reset(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  mask_.reset(::CreateBitmap(size.cx, size.cy, 1, 1, nullptr));
  if (!original_ || !image_ || !mask_) {
    // Ready() looks at image_ alone, so dropping it marks the whole preparation as failed.
    image_.reset();
    return false;
  }
  fw::MemoryDc work(::CreateCompatibleDC(source));
  {
    fw::SelectObjectScope from(source, bitmap);
    // GDI lets a bitmap sit in one DC at a time. original_ is the target here and the source in
    // the next block, so each block has to end its selections before the next begins.
    fw::SelectObjectScope to(work.get(), original_.get());
    ::BitBlt(work.get(), 0, 0, size.cx, size.cy, source, 0, 0, SRCCOPY);
  }
  {
    // Colour to monochrome: the pixels of the source's background colour become set.
    fw::SelectObjectScope from(source, original_.get());
    fw::SelectObjectScope to(work.get(), mask_.get());
    const COLORREF background = ::SetBkColor(source, RGB(255, 255, 255));
    ::BitBlt(work.get(), 0, 0, size.cx, size.cy, source, 0, 0, SRCCOPY);
    ::SetBkColor(source, background);
  }
  {
    fw::SelectObjectScope from(source, original_.get());
    fw::SelectObjectScope to(work.get(), image_.get());
    ::BitBlt(work.get(), 0, 0, size.cx, size.cy, source, 0, 0, SRCCOPY);
  }
  {
    // Monochrome to colour takes the target's colours: clear bits white (kept), set bits black.
    fw::SelectObjectScope from(source, mask_.get());
    fw::SelectObjectScope to(work.get(), image_.get());
    const COLORREF text = ::SetTextColor(work.get(), RGB(255, 255, 255));
    const COLORREF background = ::SetBkColor(work.get(), RGB(0, 0, 0));
    ::BitBlt(work.get(), 0, 0, size.cx, size.cy, source, 0, 0, SRCAND);
    ::SetTextColor(work.get(), text);
    ::SetBkColor(work.get(), background);
  }
  return true;
}

// On a target of RGB(206, 235, 250), a white bitmap pixel changes nothing: AND with white, then OR
// with 0. Under a red pixel the AND gives 0 and the OR gives red. The AND must come first, or the
// OR would mix the bitmap with the old target.
void MaskedBitmap::Draw(HDC dc, HDC source, int x, int y) const {
  if (!Ready()) return;
  // The mask keeps the target where the bitmap is white and clears it elsewhere; the image fills
  // the cleared pixels.
  const COLORREF text = ::SetTextColor(dc, RGB(0, 0, 0));
  const COLORREF background = ::SetBkColor(dc, RGB(255, 255, 255));
  {
    fw::SelectObjectScope select(source, mask_.get());
    ::BitBlt(dc, x, y, size_.cx, size_.cy, source, 0, 0, SRCAND);
  }
  ::SetTextColor(dc, text);
  ::SetBkColor(dc, background);
  fw::SelectObjectScope select(source, image_.get());
  ::BitBlt(dc, x, y, size_.cx, size_.cy, source, 0, 0, SRCPAINT);
}

void MaskedBitmap::DrawOpaque(HDC dc, HDC source, int x, int y) const {
  if (!Ready()) return;
  fw::SelectObjectScope select(source, original_.get());
  ::BitBlt(dc, x, y, size_.cx, size_.cy, source, 0, 0, SRCCOPY);
}

bool COwnerDrawList::Subclass(HWND list) {
  if (!list || !::IsWindow(list)) return false;
  fw::CWnd(list).ModifyStyle(0, LVS_OWNERDRAWFIXED);
  if (!CListCtrl::Subclass(list)) return false;
  ReadAllItemData();
  return true;
}

// Costs one message per row, for changes whose resulting order the message does not tell. A sort
// leaves ticked_ valid, since it is keyed by item data and not by row.
void COwnerDrawList::ReadAllItemData() {
  const int rows = GetItemCount();
  rowData_.assign(static_cast<size_t>(rows > 0 ? rows : 0), 0);
  for (int row = 0; row < rows; ++row) rowData_[static_cast<size_t>(row)] = GetItemData(row);
  OnRowsReset();
}

// The message passes the list's own window procedure, so TrackItemMessage has the row in rowData_
// by the time this returns.
int COwnerDrawList::InsertRow(int position, const std::wstring& text, LPARAM data) {
  LVITEMW item{};
  item.mask = LVIF_TEXT | LVIF_PARAM;
  item.iItem = position;
  item.pszText = const_cast<wchar_t*>(text.c_str());
  item.lParam = data;
  return static_cast<int>(Send(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

int COwnerDrawList::RowOfData(LPARAM data) const {
  for (size_t row = 0; row < rowData_.size(); ++row)
    if (rowData_[row] == data) return static_cast<int>(row);
  return -1;
}

// True means Default() has already run, so the message must not be handed to the control a second
// time. Inserts, changes and deletions touch the copy only after the control reports success.
bool COwnerDrawList::TrackItemMessage(UINT message, WPARAM w, LPARAM l, LRESULT& result) {
  switch (message) {
    case LVM_INSERTITEMW:
    case LVM_INSERTITEMA: {
      // LVITEMA and LVITEMW agree up to the item data.
      const auto* item = reinterpret_cast<const LVITEMW*>(l);
      const LPARAM data = item && (item->mask & LVIF_PARAM) ? item->lParam : 0;
      result = Default();
      const int row = static_cast<int>(result);
      // The copy does not hold the new row yet, so a row equal to RowCount() is an append: with 3
      // rows, a result of 3 goes at the end. A greater one means the copy is out of step.
      if (row >= 0 && row <= RowCount()) {
        rowData_.insert(rowData_.begin() + row, data);
        OnRowInserted(row);
      } else if (row >= 0) {
        ReadAllItemData();
      }
      if (row >= 0) OnTicksChanged();
      return true;
    }
    case LVM_SETITEMW:
    case LVM_SETITEMA: {
      const auto* item = reinterpret_cast<const LVITEMW*>(l);
      result = Default();
      if (result && item && (item->mask & LVIF_PARAM) && item->iSubItem == 0 && item->iItem >= 0 &&
          item->iItem < RowCount()) {
        // If a ticked row's data goes from 5 to 9, 5 leaves ticked_ and 9 enters it. Both this and
        // `changed` need the old value, so `data` is overwritten last.
        LPARAM& data = rowData_[static_cast<size_t>(item->iItem)];
        // The tick belongs to the row, whatever its item data becomes.
        if (data != item->lParam && ticked_.erase(data)) ticked_.insert(item->lParam);
        const bool changed = data != item->lParam;
        data = item->lParam;
        if (changed) OnRowsReset();
      }
      return true;
    }
    case LVM_DELETEITEM:
      result = Default();
      if (result && static_cast<int>(w) >= 0 && static_cast<int>(w) < RowCount()) {
        // The tick is found through the row's entry in rowData_, so it has to go before that entry
        // does.
        ticked_.erase(rowData_[static_cast<size_t>(w)]);
        rowData_.erase(rowData_.begin() + static_cast<int>(w));
        OnRowRemoved(static_cast<int>(w));
        OnTicksChanged();
      }
      return true;
    case LVM_DELETEALLITEMS:
      result = Default();
      if (result) {
        rowData_.clear();
        ticked_.clear();
        OnRowsReset();
        OnTicksChanged();
      }
      return true;
    case LVM_SORTITEMS:
    case LVM_SORTITEMSEX:
    case LVM_SETITEMCOUNT:
      result = Default();
      ReadAllItemData();
      return true;
    default:
      return false;
  }
}

void COwnerDrawList::NoteItemChanged(const NMLISTVIEW& change) {
  // Ticks live in the state image bits: 0x1000 to 0x2000 is a change of tick, while a plain
  // selection change differs only in other bits and stops here.
  if (!(change.uChanged & LVIF_STATE) || !((change.uNewState ^ change.uOldState) & LVIS_STATEIMAGEMASK)) return;
  auto ticks = [](UINT state) { return (state & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2); };
  if (change.iItem < 0) {
    // A change of every row at once.
    ticked_.clear();
    if (ticks(change.uNewState)) ticked_.insert(rowData_.begin(), rowData_.end());
  } else if (change.iItem < RowCount()) {
    const LPARAM data = rowData_[static_cast<size_t>(change.iItem)];
    if (ticks(change.uNewState))
      ticked_.insert(data);
    else
      ticked_.erase(data);
  }
  OnTicksChanged();
}

// The position notice carries the present size and makes the control send WM_MEASUREITEM again.
// OnReflected answers that from rowHeight_, so the height is stored first. Without a window it is
// only stored.
void COwnerDrawList::SetItemHeight(int height) {
  rowHeight_ = height;
  if (!IsWindow()) return;
  const RECT r = WindowRect();
  WINDOWPOS position{};
  position.hwnd = Hwnd();
  position.cx = r.right - r.left;
  position.cy = r.bottom - r.top;
  position.flags = kRemeasureFlags;
  Send(WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&position));
}

void COwnerDrawList::FitFirstColumn() {
  // fitting_ stops the recursion when SetColumnWidth below comes back through the WM_SIZE or
  // WM_NOTIFY case of OnMessage.
  if (!IsWindow() || fitting_) return;
  fw::CHeaderCtrl header;
  header.Attach(GetHeader());
  if (!header.Hwnd()) return;
  // Changing a width makes the list view work out its scroll bars again, which may size it anew.
  fitting_ = true;
  const int clientWidth = ClientRect().right;
  // With a client width of 500 and other columns of 120 and 80, column 0 gets 300. If the others
  // take 550, w is -50 and the column gets 0.
  int w = clientWidth;
  for (int i = header.GetItemCount() - 1; i >= 1; --i) w -= header.GetItemWidth(i);
  SetColumnWidth(0, w > 0 ? w : 0);
  fittedWidth_ = clientWidth;
  fitting_ = false;
}

// The pointer stays good while other records are added, since an unordered_map does not move its
// elements, but not past the erasure of this record.
const ListRowRecord* COwnerDrawList::RecordOfKey(int key) const {
  auto it = records_.find(key);
  return it == records_.end() ? nullptr : &it->second;
}

ListRowRecord* COwnerDrawList::RecordOfKey(int key) {
  auto it = records_.find(key);
  return it == records_.end() ? nullptr : &it->second;
}

const ListRowRecord* COwnerDrawList::RecordOfRow(int row) const {
  // KeyOfRow answers 0 for a row out of range; without this test that would be looked up as key 0.
  if (row < 0 || row >= RowCount()) return nullptr;
  return RecordOfKey(KeyOfRow(row));
}

bool COwnerDrawList::GetRowRecord(int row, ListRowRecord& out) const {
  const ListRowRecord* record = RecordOfRow(row);
  if (!record) return false;
  out = *record;
  return true;
}

COLORREF COwnerDrawList::RowTextColour() const {
  const COLORREF colour = GetTextColor();
  return colour == CLR_DEFAULT || colour == CLR_NONE ? ::GetSysColor(COLOR_WINDOWTEXT) : colour;
}

// The fill covers whatever the row showed, so the contents have to come last. `saved` is released
// after them, which also undoes what DrawRowContents changed in the DC.
void COwnerDrawList::DrawItem(const DRAWITEMSTRUCT& item) {
  fw::SavedDc saved(item.hDC);
  // The list view hands over a selected row with the highlight text colour (white), which is meant
  // for a dark selection. Ours is pale, so the texts of a selected row keep their own colours, and
  // those without one the list's text colour.
  ::SetTextColor(item.hDC, RowTextColour());
  PaintFrameAndBackground(item.hDC, item.rcItem, (item.itemState & ODS_SELECTED) != 0);
  DrawRowContents(item.hDC, item);
}

void COwnerDrawList::PaintFrameAndBackground(HDC dc, const RECT& item, bool selected) const {
  RECT r = item;
  fw::Brush border(::CreateSolidBrush(kRowBorder));
  ::FrameRect(dc, &r, border.get());

  // One pixel short of the row, so that the frame's bottom line stays as the row separator.
  RECT fill = r;
  fill.bottom = fill.top + PaintHeight(item) - 1;
  COLORREF colour = GetBkColor();
  if (selected) {
    colour = kRowSelected;
    if (!(GetExtendedStyle() & LVS_EX_FULLROWSELECT)) fill.right = fill.left + GetColumnWidth(0);
  }
  fw::Brush background(::CreateSolidBrush(colour));
  ::FillRect(dc, &fill, background.get());
}

HBITMAP COwnerDrawList::ModuleBitmap(fw::Bitmap& slot, int id) {
  // A failed load leaves the slot empty and is tried again on the next call. A filled slot stays
  // as it is, even if the resource module changes later.
  if (!slot) slot.reset(::LoadBitmapW(fw::CurrentResourceModule(), MAKEINTRESOURCEW(id)));
  return slot.get();
}

// `slot` and `prepared` have to belong to the same `id`: once the slot is filled, the id is not
// looked at again.
void COwnerDrawList::DrawModuleBitmap(HDC dc, fw::Bitmap& slot, MaskedBitmap& prepared, int id, const RECT& target,
                                      bool transparent) {
  HBITMAP bitmap = ModuleBitmap(slot, id);
  if (!bitmap) return;
  if (!bitmapSource_) bitmapSource_.reset(::CreateCompatibleDC(nullptr));
  if (!prepared.Ready()) prepared.Make(bitmap, bitmapSource_.get());
  const SIZE size = prepared.Size();
  // The prepared blits do not scale. A 13 x 13 bitmap fits the check box place and takes them; a
  // 16 x 16 one is scaled down by the general blits.
  const bool asItIs = prepared.Ready() && size.cx == target.right - target.left && size.cy == target.bottom - target.top;
  if (!asItIs) {
    // Another size than the place (a bitmap of another resource module): the general blits.
    if (transparent)
      DrawTransparentBitmap(dc, bitmap, target);
    else
      DrawStretchedBitmap(dc, bitmap, target);
    return;
  }
  if (transparent)
    prepared.Draw(dc, bitmapSource_.get(), target.left, target.top);
  else
    prepared.DrawOpaque(dc, bitmapSource_.get(), target.left, target.top);
}

void COwnerDrawList::DrawCheckBox(HDC dc, int x, int y, bool checked) {
  const RECT target{x, y, x + kCheckBoxSize, y + kCheckBoxSize};
  if (checked)
    DrawModuleBitmap(dc, checkTicked_, checkTickedPrepared_, IDB_CHECK_TICKED, target, true);
  else
    DrawModuleBitmap(dc, checkEmpty_, checkEmptyPrepared_, IDB_CHECK_EMPTY, target, true);
}

// SetCheck makes the control ask with LVN_ITEMCHANGING before it returns. The raised counter has
// OnReflected let that tick through even in the middle of a click.
void COwnerDrawList::SetCheckByRule(int row, bool checked) {
  ++ruleCheck_;
  SetCheck(row, checked);
  --ruleCheck_;
}

bool COwnerDrawList::OnMessage(UINT message, WPARAM w, LPARAM l, LRESULT& result) {
  if (TrackItemMessage(message, w, l, result)) return true;
  switch (message) {
    case WM_SIZE:
      result = Default();
      // The scroll bar coming or going is the only size change a row brings, so this costs
      // nothing per inserted row.
      if (fittedWidth_ != -1 && LOWORD(l) != fittedWidth_) FitFirstColumn();
      Invalidate(true);
      return true;
    case WM_NOTIFY: {
      // Another column's width changing (the action column is hidden during a scan, and a divider
      // may be dragged) changes what column 0 is left with. HDITEMA and HDITEMW agree in the mask.
      const auto& change = *reinterpret_cast<const NMHEADERW*>(l);
      // Column 0 is left out because FitFirstColumn sets its width itself, and answering that
      // would ask for another fit.
      const bool otherWidth = (change.hdr.code == HDN_ITEMCHANGEDW || change.hdr.code == HDN_ITEMCHANGEDA) &&
                              change.hdr.hwndFrom == GetHeader() && change.iItem != 0 && change.pitem &&
                              (change.pitem->mask & HDI_WIDTH);
      if (!otherWidth) return false;
      result = Default();
      if (fittedWidth_ != -1) FitFirstColumn();
      return true;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      ++nativeClick_;
      result = Default();
      --nativeClick_;
      return true;
    default:
      return false;
  }
}

bool COwnerDrawList::OnReflected(UINT message, WPARAM, LPARAM l, LRESULT& result) {
  switch (message) {
    case WM_NOTIFY: {
      if (reinterpret_cast<NMHDR*>(l)->code != LVN_ITEMCHANGING) return false;
      const auto& change = *reinterpret_cast<NMLISTVIEW*>(l);
      const bool tick = (change.uChanged & LVIF_STATE) && ((change.uNewState ^ change.uOldState) & LVIS_STATEIMAGEMASK);
      // A result of TRUE forbids the change. Selection changes pass, and so does a tick set by
      // code outside a click; a tick the control makes on its own during a click is refused.
      if (!tick || !nativeClick_ || ruleCheck_) return false;
      result = TRUE;
      return true;
    }
    case WM_MEASUREITEM: {
      auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
      if (measure->CtlType != ODT_LISTVIEW) return false;
      if (rowHeight_ != -1) measure->itemHeight = static_cast<UINT>(rowHeight_);
      OnMeasured();
      result = TRUE;
      return true;
    }
    case WM_DRAWITEM: {
      auto* draw = reinterpret_cast<DRAWITEMSTRUCT*>(l);
      if (draw->CtlType != ODT_LISTVIEW) return false;
      DrawItem(*draw);
      result = TRUE;
      return true;
    }
    default:
      return false;
  }
}

}  // namespace lists
