#include "lists/SkinHeaderCtrl.h"

#include <vector>

#include "engine/PluginItem.h"
#include "lists/ListCtrlEx2.h"

namespace {

constexpr int kSquare = 13;

}  // namespace

RECT CSkinHeaderCtrl::CheckAllSquare() const {
  const RECT client = ClientRect();
  const RECT h{client.left, client.top, client.left + GetItemWidth(0), client.bottom};
  const int d = (h.top + h.bottom - kSquare) / 2;
  return RECT{h.left + d, h.top + d, h.left + d + kSquare, h.top + d + kSquare};
}

bool CSkinHeaderCtrl::OnMessage(UINT message, WPARAM, LPARAM l, LRESULT&) {
  if (message == WM_LBUTTONUP) OnLeftButtonUp(POINT{static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l))});
  // The header's own handling follows in every case.
  return false;
}

void CSkinHeaderCtrl::OnLeftButtonUp(POINT point) {
  if (!list_) return;
  const RECT client = ClientRect();
  const RECT column{client.left, client.top, client.left + GetItemWidth(0), client.bottom};
  if (!::PtInRect(&column, point)) return;

  struct Unticked {
    int row;
    bool keep;
  };
  std::vector<Unticked> unticked;
  bool anyUnchecked = false;
  const int rows = list_->GetItemCount();
  for (int row = 0; row < rows; ++row) {
    if (list_->GetCheck(row)) continue;
    anyUnchecked = true;
    ListRowRecord record;
    if (list_->GetRowRecord(row, record) && lists::IsPluginRecord(record))
      unticked.push_back({row, engine::AdviceOf(record.entry) == kAdviceKeep});
  }
  if (!anyUnchecked) return;

  const RECT square = CheckAllSquare();
  if (!::PtInRect(&square, point)) return;
  bool anyKeep = false;
  for (const Unticked& u : unticked) anyKeep = anyKeep || u.keep;
  if (!anyKeep) return;

  const bool all = CListCtrlEx2::ConfirmKeepPlugin(Hwnd()) == 1;
  for (const Unticked& u : unticked)
    if (all || !u.keep) list_->SetCheck(u.row, true);
}
