#include "lists/SkinHeaderCtrl.h"

#include <vector>

#include "engine/PluginItem.h"
#include "framework/ModuleState.h"
#include "lists/ListCtrlEx2.h"
#include "resources/resource.h"

namespace {

constexpr int kSquare = 13;

HBITMAP ModuleBitmap(fw::Bitmap& slot, int id) {
  if (!slot) slot.reset(::LoadBitmapW(fw::CurrentResourceModule(), MAKEINTRESOURCEW(id)));
  return slot.get();
}

}  // namespace

CSkinHeaderCtrl::~CSkinHeaderCtrl() {
  if (list_) list_->SetTicksListener(nullptr);
}

void CSkinHeaderCtrl::SetList(CListCtrlEx2* list) {
  if (list_) list_->SetTicksListener(nullptr);
  list_ = list;
  if (!list_) return;
  // Repainting the square is all a change costs here (no message to the header: the square's place
  // depends on the header's height alone); whether it shows ticked is read when it is painted, once
  // for however many rows changed in between.
  // Once invalidated it stays so until the header paints: the rows a scan brings or a clean takes
  // away cost no window-server call each.
  list_->SetTicksListener([this] {
    if (!IsWindow() || squareInvalid_) return;
    const RECT square = SquareAt(ClientRect());
    squareInvalid_ = ::InvalidateRect(Hwnd(), &square, FALSE) != FALSE;
  });
  MakeRoomForSquare();
  Invalidate(false);
}

void CSkinHeaderCtrl::MakeRoomForSquare() {
  // An empty picture of the square's size in front of the first column's title: the header then
  // draws the title right of the square.
  if (!IsWindow() || GetItemCount() <= 0) return;
  if (!room_) {
    room_.reset(::ImageList_Create(kSquare, kSquare, ILC_COLOR32 | ILC_MASK, 1, 0));
    if (!room_) return;
    fw::MemoryDc dc(::CreateCompatibleDC(nullptr));
    fw::Bitmap blank(::CreateCompatibleBitmap(dc.get(), kSquare, kSquare));
    fw::Bitmap mask(::CreateBitmap(kSquare, kSquare, 1, 1, nullptr));
    {
      fw::SelectObjectScope select(dc.get(), mask.get());
      ::PatBlt(dc.get(), 0, 0, kSquare, kSquare, WHITENESS);  // all transparent
    }
    ::ImageList_Add(room_.get(), blank.get(), mask.get());
  }
  Send(HDM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(room_.get()));
  HDITEMW item{};
  item.mask = HDI_FORMAT;
  if (!Send(HDM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) return;
  item.mask = HDI_FORMAT | HDI_IMAGE;
  item.fmt = (item.fmt | HDF_IMAGE) & ~HDF_BITMAP_ON_RIGHT;
  item.iImage = 0;
  Send(HDM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

RECT CSkinHeaderCtrl::SquareAt(const RECT& client) {
  const int d = (client.top + client.bottom - kSquare) / 2;
  return RECT{client.left + d, client.top + d, client.left + d + kSquare, client.top + d + kSquare};
}

RECT CSkinHeaderCtrl::CheckAllSquare() const { return SquareAt(ClientRect()); }

bool CSkinHeaderCtrl::ShowsTicked() const { return list_ && list_->AllPluginRowsTicked(); }

void CSkinHeaderCtrl::PaintSquare(HDC dc) {
  if (!list_ || GetItemWidth(0) <= kSquare) return;
  HBITMAP bitmap = ShowsTicked() ? ModuleBitmap(ticked_, IDB_CHECK_TICKED) : ModuleBitmap(empty_, IDB_CHECK_EMPTY);
  lists::DrawTransparentBitmap(dc, bitmap, CheckAllSquare());
}

// Whether the region waiting for a paint takes in all of `rect`.
bool CSkinHeaderCtrl::UpdateCovers(const RECT& rect) const {
  fw::Region update(::CreateRectRgn(0, 0, 0, 0));
  fw::Region uncovered(::CreateRectRgnIndirect(&rect));
  if (!update || !uncovered || ::GetUpdateRgn(Hwnd(), update.get(), FALSE) == ERROR) return false;
  return ::CombineRgn(uncovered.get(), uncovered.get(), update.get(), RGN_DIFF) == NULLREGION;
}

// What the header drew under the square, kept from a paint that drew all of it.
void CSkinHeaderCtrl::KeepSquareBackground(HDC dc) {
  const RECT square = CheckAllSquare();
  if (!squareBackground_) squareBackground_.reset(::CreateCompatibleBitmap(dc, kSquare, kSquare));
  fw::MemoryDc target(::CreateCompatibleDC(dc));
  if (!squareBackground_ || !target) return;
  fw::SelectObjectScope selected(target.get(), squareBackground_.get());
  backgroundAt_ = ::BitBlt(target.get(), 0, 0, kSquare, kSquare, dc, square.left, square.top, SRCCOPY) ? square : RECT{};
}

// A change of ticks leaves only the square waiting for a paint: it is drawn again over the kept
// background, instead of the whole header (a themed header costs milliseconds a paint under Wine,
// and a scan changes the ticks with every find).
bool CSkinHeaderCtrl::PaintSquareAlone() {
  const RECT square = CheckAllSquare();
  RECT waiting, both;
  if (!squareBackground_ || !::EqualRect(&square, &backgroundAt_) || !::GetUpdateRect(Hwnd(), &waiting, FALSE))
    return false;
  ::UnionRect(&both, &waiting, &square);
  if (!::EqualRect(&both, &square)) return false;
  squareInvalid_ = false;
  fw::PaintDc paint(Hwnd());
  fw::MemoryDc source(::CreateCompatibleDC(paint.get()));
  if (source) {
    fw::SelectObjectScope selected(source.get(), squareBackground_.get());
    ::BitBlt(paint.get(), square.left, square.top, kSquare, kSquare, source.get(), 0, 0, SRCCOPY);
  }
  PaintSquare(paint.get());
  return true;
}

bool CSkinHeaderCtrl::OnMessage(UINT message, WPARAM w, LPARAM l, LRESULT& result) {
  switch (message) {
    case WM_LBUTTONUP:
      OnLeftButtonUp(POINT{static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l))});
      // The header's own handling follows in every case.
      return false;
    case WM_PAINT:
    case WM_PRINTCLIENT: {
      if (HDC given = reinterpret_cast<HDC>(w)) {
        result = Default();
        PaintSquare(given);
        return true;
      }
      if (message == WM_PAINT && PaintSquareAlone()) {
        result = 0;
        return true;
      }
      // The header paints itself, the square goes over the room it left for it.
      const bool squareRepainted = UpdateCovers(CheckAllSquare());
      squareInvalid_ = false;
      result = Default();
      fw::WindowDc dc(Hwnd());
      if (!dc) return true;
      if (squareRepainted) KeepSquareBackground(dc.get());
      PaintSquare(dc.get());
      return true;
    }
    default:
      return false;
  }
}

void CSkinHeaderCtrl::OnLeftButtonUp(POINT point) {
  if (!list_) return;
  // The square lies in the first column's header; a column narrower than that cuts it off.
  const RECT client = ClientRect();
  const RECT column{client.left, client.top, client.left + GetItemWidth(0), client.bottom};
  const RECT square = SquareAt(client);
  if (!::PtInRect(&column, point) || !::PtInRect(&square, point)) return;
  if (list_->AllPluginRowsTicked())
    UntickAll();
  else
    TickAll();
}

void CSkinHeaderCtrl::UntickAll() {
  const int rows = list_->GetItemCount();
  for (int row = 0; row < rows; ++row) {
    ListRowRecord record;
    if (list_->IsRowTicked(row) && list_->GetRowRecord(row, record) && lists::IsPluginRecord(record))
      list_->SetCheck(row, false);
  }
}

void CSkinHeaderCtrl::TickAll() {
  struct Unticked {
    int row;
    bool keep;
  };
  std::vector<Unticked> unticked;
  bool anyKeep = false;
  const int rows = list_->GetItemCount();
  for (int row = 0; row < rows; ++row) {
    ListRowRecord record;
    if (list_->IsRowTicked(row) || !list_->GetRowRecord(row, record) || !lists::IsPluginRecord(record)) continue;
    const bool keep = engine::AdviceOf(record.entry) == kAdviceKeep;
    unticked.push_back({row, keep});
    anyKeep = anyKeep || keep;
  }
  // Plug-ins recommended to keep are ticked only after the same question a row's own box asks.
  const bool all = !anyKeep || CListCtrlEx2::ConfirmKeepPlugin(Hwnd()) == 1;
  for (const Unticked& u : unticked)
    if (all || !u.keep) list_->SetCheck(u.row, true);
}
