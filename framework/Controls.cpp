/*
 * Holds the list and tree methods that have to fill a structure for their message. Each builds a
 * zeroed structure on the stack, marks the valid fields in its mask where the message needs one,
 * and sends it. The send is synchronous, so pointers to local structures and to the caller's text
 * need to last only for the call.
 */
#include "framework/Controls.h"

#include <vector>

namespace fw {

int CListCtrl::InsertColumn(int index, const std::wstring& title, int format, int width) const {
  LVCOLUMNW column{};
  column.mask = LVCF_TEXT | LVCF_FMT | LVCF_WIDTH;
  column.fmt = format;
  column.cx = width;
  // The structure serves reading and writing alike, so its text pointer is not const; an insert
  // only reads it.
  column.pszText = const_cast<wchar_t*>(title.c_str());
  return static_cast<int>(Send(LVM_INSERTCOLUMNW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column)));
}

bool CListCtrl::SetColumnTitle(int index, const std::wstring& title) const {
  LVCOLUMNW column{};
  column.mask = LVCF_TEXT;
  column.pszText = const_cast<wchar_t*>(title.c_str());
  return Send(LVM_SETCOLUMNW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column)) != 0;
}

// Use the returned index for further calls on the row: a sorting list may place it elsewhere, and
// an index past the end appends. -1 means failure.
int CListCtrl::InsertItem(int index, const std::wstring& text) const {
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  item.iItem = index;
  item.pszText = const_cast<wchar_t*>(text.c_str());
  return static_cast<int>(Send(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

// The row travels in WPARAM and the message implies text, so neither iItem nor mask is set.
bool CListCtrl::SetItemText(int index, int column, const std::wstring& text) const {
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = const_cast<wchar_t*>(text.c_str());
  return Send(LVM_SETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)) != 0;
}

std::wstring CListCtrl::GetItemText(int index, int column) const {
  std::vector<wchar_t> buffer(1024);
  for (;;) {
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = buffer.data();
    item.cchTextMax = static_cast<int>(buffer.size());
    int n = static_cast<int>(Send(LVM_GETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
    // The returned length cannot tell an exact fit from a cut text, so a full buffer means another
    // try. With 1500 characters the first read gives 1023, the buffer grows to 4096 and the second
    // read gives 1500. Growth stops at 65536, where a longer text comes back cut to 65535
    // characters.
    if (n < static_cast<int>(buffer.size()) - 1 || buffer.size() >= 65536) return std::wstring(buffer.data(), n > 0 ? n : 0);
    buffer.resize(buffer.size() * 4);
  }
}

bool CListCtrl::SetItemData(int index, LPARAM data) const {
  LVITEMW item{};
  item.mask = LVIF_PARAM;
  item.iItem = index;
  item.lParam = data;
  return Send(LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item)) != 0;
}

// 0 stands for failure as well as for a stored 0.
LPARAM CListCtrl::GetItemData(int index) const {
  LVITEMW item{};
  item.mask = LVIF_PARAM;
  item.iItem = index;
  return Send(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)) ? item.lParam : 0;
}

// Only bits set in `mask` change; index -1 applies the change to every row.
bool CListCtrl::SetItemState(int index, UINT state, UINT mask) const {
  LVITEMW item{};
  item.stateMask = mask;
  item.state = state;
  return Send(LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)) != 0;
}

bool CListCtrl::GetItemRect(int index, RECT* rect, int code) const {
  // The message reads the wanted part from `left` before it overwrites the rectangle.
  rect->left = code;
  return Send(LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)) != 0;
}

bool CListCtrl::GetSubItemRect(int index, int column, int code, RECT* rect) const {
  // Here `top` carries the column and `left` the part on the way in; both are overwritten with the
  // result.
  rect->top = column;
  rect->left = code;
  return Send(LVM_GETSUBITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)) != 0;
}

int CListCtrl::HitTest(POINT point, UINT* flags) const {
  LVHITTESTINFO info{};
  info.pt = point;
  // -1 when the point is on no row; the flags then tell where it lies.
  int row = static_cast<int>(Send(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
  if (flags) *flags = info.flags;
  return row;
}

HTREEITEM CTreeCtrl::InsertItem(const std::wstring& text, int image, int selectedImage, HTREEITEM parent,
                                HTREEITEM after) const {
  TVINSERTSTRUCTW insert{};
  // A null parent makes a top-level item.
  insert.hParent = parent ? parent : TVI_ROOT;
  insert.hInsertAfter = after;
  insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  insert.item.pszText = const_cast<wchar_t*>(text.c_str());
  insert.item.iImage = image;
  insert.item.iSelectedImage = selectedImage;
  return reinterpret_cast<HTREEITEM>(Send(TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}

bool CTreeCtrl::SetItemText(HTREEITEM handle, const std::wstring& text) const {
  TVITEMW item{};
  item.mask = TVIF_TEXT;
  item.hItem = handle;
  item.pszText = const_cast<wchar_t*>(text.c_str());
  return Send(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item)) != 0;
}

std::wstring CTreeCtrl::GetItemText(HTREEITEM handle) const {
  // One fixed read: a text longer than 4095 characters comes back cut.
  std::vector<wchar_t> buffer(4096);
  TVITEMW item{};
  item.mask = TVIF_TEXT;
  item.hItem = handle;
  item.pszText = buffer.data();
  item.cchTextMax = static_cast<int>(buffer.size());
  if (!Send(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) return {};
  return buffer.data();
}

bool CTreeCtrl::GetItemImage(HTREEITEM handle, int* image, int* selectedImage) const {
  TVITEMW item{};
  item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  item.hItem = handle;
  // On failure the outputs keep the caller's values; either pointer may be null.
  if (!Send(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) return false;
  if (image) *image = item.iImage;
  if (selectedImage) *selectedImage = item.iSelectedImage;
  return true;
}

}  // namespace fw
