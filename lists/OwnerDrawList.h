#pragma once
// What the grouped and the flat list share: an owner-drawn report list with a fixed row height,
// row records kept by key beside the list-view rows, and the row frame, background and check box
// they both paint.
//
// The lists keep a copy of every row's item data in row order, maintained from the item messages
// that pass the list's own window procedure (whoever sends them). Walking the rows then costs no
// message per row: under Wine every message to a subclassed window makes several calls to the
// window server, which made a scan over a few thousand rows take seconds.
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "framework/Controls.h"
#include "framework/Handles.h"
#include "lists/ListRowRecord.h"

namespace lists {

constexpr COLORREF kRowBorder = RGB(236, 233, 216);
constexpr COLORREF kRowSelected = RGB(206, 235, 250);
constexpr int kCheckBoxSize = 13;

// A bitmap drawn at its own size with white as the transparent colour through two plain blits from
// a prepared mask and image. TransparentBlt and StretchBlt make device contexts of their own on
// every call, which under Wine costs window-server calls: a screen of rows spent most of its time
// in the check and expand boxes.
class MaskedBitmap {
 public:
  // Prepares the mask and image of `bitmap`; false when there is none.
  bool Make(HBITMAP bitmap, HDC source);
  bool Ready() const { return static_cast<bool>(image_); }
  SIZE Size() const { return size_; }
  // Draws at (x, y) through `source`, a memory device context the mask and the image are selected
  // into for the blits.
  void Draw(HDC dc, HDC source, int x, int y) const;
  // The bitmap as it is (no transparency).
  void DrawOpaque(HDC dc, HDC source, int x, int y) const;

 private:
  fw::Bitmap original_;  // a copy, for the opaque drawing
  fw::Bitmap image_;     // white pixels made black
  fw::Bitmap mask_;      // monochrome: set where the bitmap is white
  SIZE size_{0, 0};
};

class COwnerDrawList : public fw::CListCtrl {
 public:
  COwnerDrawList() = default;
  ~COwnerDrawList() override = default;

  // Makes the list owner-drawn (fixed row height), then takes its messages.
  bool Subclass(HWND list);
  bool SubclassDlgItem(int id, HWND parent) { return Subclass(::GetDlgItem(parent, id)); }

  // Height of every row in pixels (-1: the control's own); the list measures its rows again.
  void SetItemHeight(int height);
  int ItemHeight() const { return rowHeight_; }

  // Column 0 takes the client width the other columns leave (0 when they leave none), now and
  // whenever the client width changes: a vertical scroll bar that comes or goes narrows or widens
  // the client area, and a fit to the window's width would leave the last divider short of the
  // edge or push a horizontal scroll bar in.
  void FitFirstColumn();

  // Copy of a row's record; false for a row out of range or without record.
  bool GetRowRecord(int row, ListRowRecord& out) const;

  // Whether a row's check box is ticked, as the list view last reported it (no message per row).
  bool IsRowTicked(int row) const { return ticked_.count(KeyOfRow(row)) != 0; }

  // Paints one row into any device context (the list's own painting comes here too).
  void DrawItem(const DRAWITEMSTRUCT& item);

 protected:
  bool OnMessage(UINT message, WPARAM w, LPARAM l, LRESULT& result) override;
  bool OnReflected(UINT message, WPARAM w, LPARAM l, LRESULT& result) override;

  // The row's contents over its frame and background, in a saved device-context state.
  virtual void DrawRowContents(HDC dc, const DRAWITEMSTRUCT& item) = 0;
  // After the row height was answered to a measurement.
  virtual void OnMeasured() {}
  // After rows came or went or a row's check box changed.
  virtual void OnTicksChanged() {}
  // After a row was inserted at `row`, or the row at `row` deleted, or the rows read anew (sorted,
  // emptied, an item data changed): for what a list keeps in row order beside the item data.
  virtual void OnRowInserted(int /*row*/) {}
  virtual void OnRowRemoved(int /*row*/) {}
  virtual void OnRowsReset() {}
  // Follows the list view's report of an item's state change (its item-changed notification).
  void NoteItemChanged(const NMLISTVIEW& change);
  bool IsKeyTicked(int key) const { return ticked_.count(key) != 0; }

  const ListRowRecord* RecordOfRow(int row) const;
  const ListRowRecord* RecordOfKey(int key) const;
  ListRowRecord* RecordOfKey(int key);
  bool HasRecord(int key) const { return records_.count(key) != 0; }
  int RowCount() const { return static_cast<int>(rowData_.size()); }
  int KeyOfRow(int row) const {
    return row >= 0 && row < RowCount() ? static_cast<int>(rowData_[static_cast<size_t>(row)]) : 0;
  }
  // First row whose item data is `data`, or -1.
  int RowOfData(LPARAM data) const;
  // Inserts a row with its text and item data: its row, or -1.
  int InsertRow(int position, const std::wstring& text, LPARAM data);
  // The height rows are painted with: the stored one, else the item's own.
  int PaintHeight(const RECT& item) const { return rowHeight_ != -1 ? rowHeight_ : item.bottom - item.top; }

  void PaintFrameAndBackground(HDC dc, const RECT& item, bool selected) const;
  // The colour of texts that have none of their own, selected row or not.
  COLORREF RowTextColour() const;
  // The empty or ticked check box bitmap, white transparent.
  void DrawCheckBox(HDC dc, int x, int y, bool checked);
  // A bitmap of the current resource module, loaded once per list.
  HBITMAP ModuleBitmap(fw::Bitmap& slot, int id);
  // Draws a module bitmap into `target`: with white transparent, or as it is (stretched when the
  // sizes differ).
  void DrawModuleBitmap(HDC dc, fw::Bitmap& slot, MaskedBitmap& prepared, int id, const RECT& target,
                        bool transparent);
  // Ticks or unticks a row on behalf of the list's own click rules.
  void SetCheckByRule(int row, bool checked);

  std::unordered_map<int, ListRowRecord> records_;
  int rowHeight_ = -1;

 private:
  // Keeps the copy of the item data in step with one item message; false when it is no such message.
  bool TrackItemMessage(UINT message, WPARAM w, LPARAM l, LRESULT& result);
  void ReadAllItemData();

  std::vector<LPARAM> rowData_;
  // Item data of the rows whose check box is ticked, kept from the list view's change reports.
  std::unordered_set<LPARAM> ticked_;
  fw::Bitmap checkEmpty_;
  fw::Bitmap checkTicked_;
  MaskedBitmap checkEmptyPrepared_;
  MaskedBitmap checkTickedPrepared_;
  fw::MemoryDc bitmapSource_;  // made once, for the blits of the prepared bitmaps
  // While the list view handles a mouse button, it would tick a row whose state picture was hit on
  // its own (the picture lies under the expand box of the grouped list and under the flat list's
  // own box, and ticks after the click notification). Only the list's click rules tick rows then.
  int nativeClick_ = 0;
  int ruleCheck_ = 0;
  // Client width column 0 was last fitted to; -1 until the first fit asks the list to follow it.
  int fittedWidth_ = -1;
  bool fitting_ = false;
};

// Draws a whole bitmap (or a stretched copy) with white as the transparent colour.
void DrawTransparentBitmap(HDC dc, HBITMAP bitmap, const RECT& target);
void DrawStretchedBitmap(HDC dc, HBITMAP bitmap, const RECT& target);

}  // namespace lists
