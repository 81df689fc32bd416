#pragma once
// The header of the page's grouped list: a check box at the left of the first column's header that
// shows whether every plug-in row is ticked, and a click on it that ticks them all, or unticks
// them all when they all are.
#include "framework/Controls.h"
#include "framework/Handles.h"

class CListCtrlEx2;

class CSkinHeaderCtrl : public fw::CHeaderCtrl {
 public:
  ~CSkinHeaderCtrl() override;

  // The list whose rows the square acts on (null: none); the header follows its ticks from now on.
  void SetList(CListCtrlEx2* list);

  // The check-all square, in client coordinates.
  RECT CheckAllSquare() const;
  // Whether the square shows ticked.
  bool ShowsTicked() const;

 protected:
  bool OnMessage(UINT message, WPARAM w, LPARAM l, LRESULT& result) override;

 private:
  void OnLeftButtonUp(POINT point);
  void TickAll();
  void UntickAll();
  void PaintSquare(HDC dc);
  bool PaintSquareAlone();
  bool UpdateCovers(const RECT& rect) const;
  void KeepSquareBackground(HDC dc);
  void MakeRoomForSquare();
  // The square for a header of this client rectangle: centred on the height, as far from the left.
  static RECT SquareAt(const RECT& client);

  CListCtrlEx2* list_ = nullptr;
  bool squareInvalid_ = false;  // the square waits for a paint
  fw::ImageList room_;
  fw::Bitmap empty_;
  fw::Bitmap ticked_;
  fw::Bitmap squareBackground_;  // what the header draws under the square
  RECT backgroundAt_{};          // where that was; empty: nothing kept
};
