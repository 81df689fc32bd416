#pragma once
// The flat check-box list of the trusted plug-ins dialog: single-line rows ordered by a numeric
// key, the row frame and background of the grouped list, and notifications of clicks (2007) and
// check changes (2092) to the parent.
#include <string>

#include "lists/OwnerDrawList.h"

class CListCtrlEx : public lists::COwnerDrawList {
 public:
  CListCtrlEx();
  ~CListCtrlEx() override = default;

  // Insert a row of kind 5 (bad-rated) or 9 (keep): its row, or -1.
  int AddBadPlugin(IAntiPluginEntry* entry, float sortKey, int countIt, const std::wstring& itemText) {
    return AddPlugin(kKindBadPlugin, entry, sortKey, countIt, itemText);
  }
  int AddKeepPlugin(IAntiPluginEntry* entry, float sortKey, int countIt, const std::wstring& itemText) {
    return AddPlugin(kKindKeepPlugin, entry, sortKey, countIt, itemText);
  }
  // Removes the row and its record: 1, or 0 for a row out of range.
  int DeleteRow(int row);

  // The check box of a row, in client coordinates.
  RECT CheckBoxOf(int row) const;

 protected:
  bool OnReflected(UINT message, WPARAM w, LPARAM l, LRESULT& result) override;
  void DrawRowContents(HDC dc, const DRAWITEMSTRUCT& item) override;

 private:
  int AddPlugin(int kind, IAntiPluginEntry* entry, float sortKey, int countIt, const std::wstring& itemText);
  int NewKey() const;
  int FindHeadingRow(int group) const;
  void OnClick(const NMITEMACTIVATE& click);
  void OnItemChanged(const NMLISTVIEW& change);
  LRESULT Notify(UINT message, WPARAM w) const;
  RECT CheckBoxIn(const RECT& item) const;
};
