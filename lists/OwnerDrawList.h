#pragma once
// What the grouped and the flat list share: an owner-drawn report list with a fixed row height,
// row records kept by key beside the list-view rows, and the row frame, background and check box
// they both paint.
#include <unordered_map>

#include "framework/Controls.h"
#include "framework/Handles.h"
#include "lists/ListRowRecord.h"

namespace lists {

constexpr COLORREF kRowBorder = RGB(236, 233, 216);
constexpr COLORREF kRowSelected = RGB(206, 235, 250);
constexpr int kCheckBoxSize = 13;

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

  // Copy of a row's record; false for a row out of range or without record.
  bool GetRowRecord(int row, ListRowRecord& out) const;

  // Paints one row into any device context (the list's own painting comes here too).
  void DrawItem(const DRAWITEMSTRUCT& item);

 protected:
  bool OnMessage(UINT message, WPARAM w, LPARAM l, LRESULT& result) override;
  bool OnReflected(UINT message, WPARAM w, LPARAM l, LRESULT& result) override;

  // The row's contents over its frame and background, in a saved device-context state.
  virtual void DrawRowContents(HDC dc, const DRAWITEMSTRUCT& item) = 0;
  // After the row height was answered to a measurement.
  virtual void OnMeasured() {}

  const ListRowRecord* RecordOfRow(int row) const;
  const ListRowRecord* RecordOfKey(int key) const;
  ListRowRecord* RecordOfKey(int key);
  bool HasRecord(int key) const { return records_.count(key) != 0; }
  int RowCount() const { return GetItemCount(); }
  int KeyOfRow(int row) const { return static_cast<int>(GetItemData(row)); }
  // The height rows are painted with: the stored one, else the item's own.
  int PaintHeight(const RECT& item) const { return rowHeight_ != -1 ? rowHeight_ : item.bottom - item.top; }

  void PaintFrameAndBackground(HDC dc, const RECT& item, bool selected) const;
  // The empty or ticked check box bitmap, white transparent.
  void DrawCheckBox(HDC dc, int x, int y, bool checked);
  // A bitmap of the current resource module, loaded once per list.
  HBITMAP ModuleBitmap(fw::Bitmap& slot, int id);
  // Ticks or unticks a row on behalf of the list's own click rules.
  void SetCheckByRule(int row, bool checked);

  std::unordered_map<int, ListRowRecord> records_;
  int rowHeight_ = -1;

 private:
  fw::Bitmap checkEmpty_;
  fw::Bitmap checkTicked_;
  // While the list view handles a mouse button, it would tick a row whose state picture was hit on
  // its own (the picture lies under the expand box of the grouped list and under the flat list's
  // own box, and ticks after the click notification). Only the list's click rules tick rows then.
  int nativeClick_ = 0;
  int ruleCheck_ = 0;
};

// Draws a whole bitmap (or a stretched copy) with white as the transparent colour.
void DrawTransparentBitmap(HDC dc, HBITMAP bitmap, const RECT& target);
void DrawStretchedBitmap(HDC dc, HBITMAP bitmap, const RECT& target);

}  // namespace lists
