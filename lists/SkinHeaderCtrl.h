#pragma once
// The header of the page's grouped list: a click on the square at the left of the first column's
// header ticks the plug-in rows of the list.
#include "framework/Controls.h"

class CListCtrlEx2;

class CSkinHeaderCtrl : public fw::CHeaderCtrl {
 public:
  void SetList(CListCtrlEx2* list) { list_ = list; }

  // The check-all square, in client coordinates.
  RECT CheckAllSquare() const;

 protected:
  bool OnMessage(UINT message, WPARAM w, LPARAM l, LRESULT& result) override;

 private:
  void OnLeftButtonUp(POINT point);

  CListCtrlEx2* list_ = nullptr;
};
