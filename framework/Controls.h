/*
 * Gives typed calls for the messages of the common Windows controls. The wrappers add no data of
 * their own: each call goes through CWnd::Send to the attached window, and the state lives in the
 * control. That is why even the setters are const. Calls that need one or two values are inline
 * here, while the longer list and tree calls are defined in the source file.
 */
#pragma once
// Thin control wrappers: one method per control message, no ownership of the window. A class that
// needs the control's messages derives from one of these and calls Subclass().
#include "framework/Window.h"

#include <commctrl.h>

#include <string>

namespace fw {

class CStatic : public CWnd {
 public:
  // Returns the bitmap shown before. Neither it nor the new one is deleted here, so the caller has
  // to keep track of both.
  HBITMAP SetBitmap(HBITMAP bitmap) const {
    return reinterpret_cast<HBITMAP>(Send(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
  }
  HBITMAP GetBitmap() const { return reinterpret_cast<HBITMAP>(Send(STM_GETIMAGE, IMAGE_BITMAP)); }
};

class CButton : public CWnd {
 public:
  int GetCheck() const { return static_cast<int>(Send(BM_GETCHECK)); }
  // Changes the mark without a BN_CLICKED to the parent, unlike Click.
  void SetCheck(int state) const { Send(BM_SETCHECK, static_cast<WPARAM>(state)); }
  // Acts like a user's click: the parent's BN_CLICKED handling runs before this returns.
  void Click() const { Send(BM_CLICK); }
};

class CEdit : public CWnd {};

class CProgressCtrl : public CWnd {
 public:
  // The 32-bit form of the message, so limits above 65535 work.
  void SetRange(int low, int high) const { Send(PBM_SETRANGE32, static_cast<WPARAM>(low), high); }
  // Returns the previous position, not the new one.
  int SetPos(int pos) const { return static_cast<int>(Send(PBM_SETPOS, static_cast<WPARAM>(pos))); }
  int GetPos() const { return static_cast<int>(Send(PBM_GETPOS)); }
};

class CHeaderCtrl : public CWnd {
 public:
  int GetItemCount() const { return static_cast<int>(Send(HDM_GETITEMCOUNT)); }
  bool GetItemRect(int index, RECT* rect) const {
    return Send(HDM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)) != 0;
  }
  // 0 when the item cannot be read, which looks the same as a column of zero width.
  int GetItemWidth(int index) const {
    HDITEMW item{};
    item.mask = HDI_WIDTH;
    return Send(HDM_GETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)) ? item.cxy : 0;
  }
};

class CListCtrl : public CWnd {
 public:
  int GetItemCount() const { return static_cast<int>(Send(LVM_GETITEMCOUNT)); }
  int InsertColumn(int index, const std::wstring& title, int format, int width) const;
  bool SetColumnWidth(int column, int width) const {
    return Send(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column), MAKELPARAM(width, 0)) != 0;
  }
  int GetColumnWidth(int column) const { return static_cast<int>(Send(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column))); }
  bool SetColumnTitle(int column, const std::wstring& title) const;
  int InsertItem(int index, const std::wstring& text) const;
  // Later rows move up by one, so delete several rows from the highest index down.
  bool DeleteItem(int index) const { return Send(LVM_DELETEITEM, static_cast<WPARAM>(index)) != 0; }
  bool DeleteAllItems() const { return Send(LVM_DELETEALLITEMS) != 0; }
  bool SetItemText(int index, int column, const std::wstring& text) const;
  std::wstring GetItemText(int index, int column) const;
  bool SetItemData(int index, LPARAM data) const;
  // The value given to SetItemData, unchanged; the list does not own what it may point to.
  LPARAM GetItemData(int index) const;
  UINT GetItemState(int index, UINT mask) const {
    return static_cast<UINT>(Send(LVM_GETITEMSTATE, static_cast<WPARAM>(index), static_cast<LPARAM>(mask)));
  }
  bool SetItemState(int index, UINT state, UINT mask) const;
  // The check box is a state image number in bits 12 to 15: 1 unchecked, 2 checked. 0x2000 gives 2
  // - 1 = 1, so true; 0x1000 gives 0. A row without a state image wraps around to a huge unsigned
  // value and reads as unchecked.
  bool GetCheck(int index) const { return ((GetItemState(index, LVIS_STATEIMAGEMASK) >> 12) - 1) == 1; }
  bool SetCheck(int index, bool checked) const {
    // The mask limits the change to the image bits, so selection and focus stay as they are.
    return SetItemState(index, INDEXTOSTATEIMAGEMASK(checked ? 2 : 1), LVIS_STATEIMAGEMASK);
  }
  DWORD GetExtendedStyle() const { return static_cast<DWORD>(Send(LVM_GETEXTENDEDLISTVIEWSTYLE)); }
  // A mask of 0 replaces the whole set of extended styles. To add one, combine it with
  // GetExtendedStyle first.
  void SetExtendedStyle(DWORD style) const { Send(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(style)); }
  // The header belongs to the list view; do not destroy it.
  HWND GetHeader() const { return reinterpret_cast<HWND>(Send(LVM_GETHEADER)); }
  // Bounds of a row (LVIR_BOUNDS and friends).
  bool GetItemRect(int index, RECT* rect, int code = LVIR_BOUNDS) const;
  // Bounds of one cell; column 0 gives the whole row's bounds, as the list view reports them.
  bool GetSubItemRect(int index, int column, int code, RECT* rect) const;
  int HitTest(POINT point, UINT* flags = nullptr) const;
  // The search begins after `start`, so -1 includes row 0. Pass each result back in to walk the
  // selection until -1 comes back.
  int GetNextSelected(int start = -1) const {
    return static_cast<int>(Send(LVM_GETNEXTITEM, static_cast<WPARAM>(start), LVNI_SELECTED));
  }
  COLORREF GetBkColor() const { return static_cast<COLORREF>(Send(LVM_GETBKCOLOR)); }
  COLORREF GetTextColor() const { return static_cast<COLORREF>(Send(LVM_GETTEXTCOLOR)); }
  int GetTopIndex() const { return static_cast<int>(Send(LVM_GETTOPINDEX)); }
  int GetCountPerPage() const { return static_cast<int>(Send(LVM_GETCOUNTPERPAGE)); }
};

class CTreeCtrl : public CWnd {
 public:
  HTREEITEM InsertItem(const std::wstring& text, int image, int selectedImage, HTREEITEM parent,
                       HTREEITEM after = TVI_LAST) const;
  bool SetItemText(HTREEITEM item, const std::wstring& text) const;
  std::wstring GetItemText(HTREEITEM item) const;
  // Returns the list set before; neither list is destroyed here.
  HIMAGELIST SetImageList(HIMAGELIST list, int kind = TVSIL_NORMAL) const {
    return reinterpret_cast<HIMAGELIST>(Send(TVM_SETIMAGELIST, static_cast<WPARAM>(kind), reinterpret_cast<LPARAM>(list)));
  }
  bool Expand(HTREEITEM item, UINT code = TVE_EXPAND) const {
    return Send(TVM_EXPAND, code, reinterpret_cast<LPARAM>(item)) != 0;
  }
  bool EnsureVisible(HTREEITEM item) const { return Send(TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item)) != 0; }
  HTREEITEM GetRoot() const { return GetNext(nullptr, TVGN_ROOT); }
  HTREEITEM GetChild(HTREEITEM item) const { return GetNext(item, TVGN_CHILD); }
  HTREEITEM GetNextSibling(HTREEITEM item) const { return GetNext(item, TVGN_NEXT); }
  // Null when there is no such item, which ends a walk over children or siblings. Only codes that
  // need no starting item, such as TVGN_ROOT, take a null `item`.
  HTREEITEM GetNext(HTREEITEM item, UINT code) const {
    return reinterpret_cast<HTREEITEM>(Send(TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
  }
  int GetCount() const { return static_cast<int>(Send(TVM_GETCOUNT)); }
  bool GetItemImage(HTREEITEM item, int* image, int* selectedImage) const;
  // Only the bits in `mask` are meaningful in the result.
  UINT GetItemState(HTREEITEM item, UINT mask) const {
    return static_cast<UINT>(Send(TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), static_cast<LPARAM>(mask)));
  }
};

}  // namespace fw
