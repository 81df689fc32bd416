// The grouped list under the mouse: hit areas of a row, left and right clicks, the hand cursor over
// links and the tooltip that shows a description too long for its column.
#include <algorithm>
#include <climits>

#include "engine/EngineProperty.h"
#include "engine/PluginItem.h"
#include "lists/ListCtrlEx2.h"
#include "lists/ListMessages.h"
#include "services/SuiteServices.h"

namespace {

// Ids from this value up count as unrated: 69999 can still have a vote link, 70000 cannot. The
// painting code keeps its own copy, and the two must agree, or stars and clicks would follow
// different rules.
constexpr int kUnratedLegacyId = 70000;
// In pixels. Giving a tooltip a maximum width also makes it wrap longer text over several lines.
constexpr int kTipMaxWidth = 400;
constexpr DWORD kHoverTime = 100;
// In a 64-bit build this is the zero-extended 32-bit mask, not -1, so it equals a UINT mask of all
// ones widened to LPARAM.
constexpr LPARAM kAllStates = static_cast<LPARAM>(0xFFFFFFFF);

// The point for which the tip text was last set; one for the whole module (UI thread only).
POINT g_lastTipPoint{LONG_MIN, LONG_MIN};

// PtInRect leaves out the right and bottom edges, so a box from 22 to 35 takes x = 22 to 34.
bool Contains(const RECT& r, POINT p) { return ::PtInRect(&r, p) != FALSE; }

// The casts to short keep the sign: a low word of 0xFFFB is -5, not 65531, for a point left of the
// client area.
POINT PointOf(LPARAM l) { return POINT{static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l))}; }

}  // namespace

RECT CListCtrlEx2::RowBounds(int row) const {
  RECT r{};
  GetItemRect(row, &r, LVIR_BOUNDS);
  return r;
}

RECT CListCtrlEx2::SubItemBounds(int row, int column) const {
  if (column == 0) {
    // Column 0's own extent (the list view reports the whole row for it).
    RECT r = RowBounds(row);
    r.right = r.left + GetColumnWidth(0);
    return r;
  }
  RECT r{};
  GetSubItemRect(row, column, LVIR_BOUNDS, &r);
  return r;
}

// With top row 10 starting at y = 24 and rows 40 high, y = 110 gives 10 + 86 / 40 = row 12, which
// spans 104 to 144.
int CListCtrlEx2::RowAt(POINT point) const {
  // Rows all have one height, so the row under a point follows from the top row's bounds.
  const int rows = RowCount();
  const int top = GetTopIndex();
  if (rows <= 0 || top < 0 || top >= rows) return -1;
  const RECT first = RowBounds(top);
  const int height = first.bottom - first.top;
  // The division truncates toward zero, so without the second test a point just above the top row
  // would be taken for that row.
  if (height <= 0 || point.y < first.top) return -1;
  const int row = top + (point.y - first.top) / height;
  if (row >= rows) return -1;
  // The outer two pixels of a row belong to no row: in a row from 104 to 144, y = 105 answers -1.
  RECT r = RowBounds(row);
  ::InflateRect(&r, -2, -2);
  return Contains(r, point) ? row : -1;
}

// A 13 by 13 square at the offsets DrawRowContents passes to DrawCheckBox; move both together.
// Only the position is tested, not the row's kind.
bool CListCtrlEx2::InCheckBox(int row, POINT point) const {
  const RECT b = RowBounds(row);
  return Contains(RECT{b.left + 22, b.top + 7, b.left + 35, b.top + 20}, point);
}

// The same 9 by 9 square in which PaintPluginRow draws the plus or minus picture.
bool CListCtrlEx2::InPlusBox(int row, POINT point) const {
  const RECT b = RowBounds(row);
  return Contains(RECT{b.left + 6, b.top + 9, b.left + 15, b.top + 18}, point);
}

bool CListCtrlEx2::InVoteLink(int row, POINT point) const {
  // The position is tested first because the later tests read the engine, and this method runs for
  // every cursor message over a row.
  if (!Contains(SubItemBounds(row, 2), point)) return false;
  const ListRowRecord* record = RecordOfRow(row);
  if (!record || !lists::IsPluginRecord(*record)) return true;
  if (engine::LegacyIdOf(record->entry) >= kUnratedLegacyId) return false;
  auto votable = engine::ReadProperty(record->entry, L"IsVotable");
  // A plug-in without the property counts as votable; one that has it must hold the value 1.
  return !votable || engine::ParseDecimal(*votable) == 1;
}

bool CListCtrlEx2::InTrustLink(int row, POINT point) const { return Contains(SubItemBounds(row, 4), point); }

bool CListCtrlEx2::InShowAllLink(int row, POINT point) const {
  if (!showAllVisible_) return false;
  const ListRowRecord* record = RecordOfRow(row);
  // Heading kinds are the group numbers themselves, so this comparison picks out the keep heading
  // and no plug-in row.
  if (!record || record->kind != kGroupKeep) return false;
  const RECT b = SubItemBounds(row, 0);
  return Contains(RECT{b.left + 150, b.top, b.left + 200, b.bottom}, point);
}

// Sent, not posted: the parent has handled the message when this returns, and its answer comes
// back, which OnLeftClick needs for kMsgMayToggle.
LRESULT CListCtrlEx2::Notify(UINT message, WPARAM w) const { return ::SendMessageW(GetParent(), message, w, 0); }

bool CListCtrlEx2::OnReflected(UINT message, WPARAM w, LPARAM l, LRESULT& result) {
  if (message == WM_NOTIFY) {
    auto* header = reinterpret_cast<NMHDR*>(l);
    switch (header->code) {
      case NM_CLICK:
        OnLeftClick(*reinterpret_cast<NMITEMACTIVATE*>(l));
        result = 0;
        return true;
      case NM_RCLICK:
        OnRightClick(*reinterpret_cast<NMITEMACTIVATE*>(l));
        result = 0;
        return true;
      case LVN_ITEMCHANGED:
        NoteItemChanged(*reinterpret_cast<NMLISTVIEW*>(l));
        result = 0;
        return true;
      default:
        break;
    }
  }
  return COwnerDrawList::OnReflected(message, w, l, result);
}

void CListCtrlEx2::OnLeftClick(const NMITEMACTIVATE& click) {
  const int row = click.iItem;
  if (row < 0 || row >= RowCount()) return;
  const POINT p = click.ptAction;

  // The parent is asked only after the plus box is hit. An answer of 0 leaves the details as they
  // are and lets the click go on to the tests below.
  if (InPlusBox(row, p) && Notify(lists::kMsgMayToggle, 0) != 0) {
    ToggleDetails(KeyOfRow(row));
    return;
  }
  if (InCheckBox(row, p)) {
    ToggleCheck(row);
    return;
  }
  if (InVoteLink(row, p)) Notify(lists::kMsgVoteLink, static_cast<WPARAM>(row));
  if (InTrustLink(row, p)) Notify(lists::kMsgTrustLink, static_cast<WPARAM>(row));
  if (InShowAllLink(row, p)) {
    // The link is switched off before the parent is told, so InShowAllLink already answers false
    // while the parent handles the message.
    SetShowAllVisible(false);
    UpdateGroupCount(kGroupKeep, 0);
    Notify(lists::kMsgShowAll, static_cast<WPARAM>(row));
  }
}

// Only ticking can raise the question; a tick is taken away without asking.
void CListCtrlEx2::ToggleCheck(int row) {
  if (GetCheck(row)) {
    SetCheckByRule(row, false);
    return;
  }
  const ListRowRecord* record = RecordOfRow(row);
  // The advice is read from the entry, not inferred from the row's group. Any answer but 1 leaves
  // the row unticked, including the 2 that comes back without the UI kit.
  if (record && lists::IsPluginRecord(*record) && engine::AdviceOf(record->entry) == kAdviceKeep &&
      ConfirmKeepPlugin(Hwnd()) != 1)
    return;
  SetCheckByRule(row, true);
}

void CListCtrlEx2::OnRightClick(const NMITEMACTIVATE& click) {
  const int row = click.iItem;
  if (row < 0 || row >= RowCount() || InCheckBox(row, click.ptAction)) return;
  Notify(lists::kMsgRightClick, static_cast<WPARAM>(row));
}

// WM_SETCURSOR carries no position, so the cursor's own is read. The link tests are those of
// OnLeftClick, which keeps the hand in step with what a click does.
bool CListCtrlEx2::OnSetCursor() {
  POINT p{};
  ::GetCursorPos(&p);
  ::ScreenToClient(Hwnd(), &p);
  const int row = RowAt(p);
  if (row < 0) return false;
  if (!InVoteLink(row, p) && !InTrustLink(row, p) && !InShowAllLink(row, p)) return false;
  ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
  return true;
}

void CListCtrlEx2::OnMeasured() {
  // The tooltip is made once, however often the list is measured.
  if (tooltip_) return;
  tooltip_.reset(::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, Hwnd(), nullptr, nullptr, nullptr));
  if (!tooltip_) return;
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof(tool);
  // The whole list window is one tool. TTF_SUBCLASS is not set, so the tooltip sees no mouse
  // messages by itself and OnMouseMove has to relay them.
  tool.uFlags = TTF_IDISHWND;
  tool.hwnd = Hwnd();
  tool.uId = reinterpret_cast<UINT_PTR>(Hwnd());
  tool.lpszText = const_cast<wchar_t*>(L"");
  ::SendMessageW(tooltip_.get(), TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  ::SendMessageW(tooltip_.get(), TTM_SETMAXTIPWIDTH, 0, kTipMaxWidth);
}

std::wstring CListCtrlEx2::TipTextAt(POINT point) const {
  const int row = RowAt(point);
  if (row < 0) return {};
  const ListRowRecord* record = RecordOfRow(row);
  if (!record || !lists::IsPluginRecord(*record)) return {};
  const RECT column = SubItemBounds(row, 0);
  if (!::PtInRect(&column, point)) return {};

  ISkivra* kit = services::Kit();
  IKitFonts* fonts = kit ? kit->GetFonts() : nullptr;
  if (!fonts) return {};
  const std::wstring description = PluginItem::FromEntry(record->entry).description;
  // 42 is where PaintPluginRow starts the text. A column from 0 to 300 leaves 258 pixels: a
  // description 258 wide gets no tip, one of 259 does.
  const int room = column.right - (RowBounds(row).left + 42);
  fw::WindowDc dc(Hwnd());
  if (!dc) return {};
  // Measuring needs the font the description is painted with, or the width would not match what is
  // on screen.
  fw::SelectObjectScope font(dc.get(), fonts->GetFont(0));
  RECT measured{0, 0, 0, 0};
  ::DrawTextW(dc.get(), description.c_str(), static_cast<int>(description.size()), &measured,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_CALCRECT);
  return measured.right - measured.left > room ? description : std::wstring();
}

void CListCtrlEx2::OnMouseMove(UINT message, WPARAM w, LPARAM l) {
  const POINT point = PointOf(l);
  if (tooltip_) {
    const std::wstring text = TipTextAt(point);
    if (text.empty()) {
      ::SendMessageW(tooltip_.get(), TTM_ACTIVATE, FALSE, 0);
    } else {
      ::SendMessageW(tooltip_.get(), TTM_ACTIVATE, TRUE, 0);
      // Windows can repeat WM_MOUSEMOVE without any movement; the text is then left alone and only
      // the relay below runs.
      if (point.x != g_lastTipPoint.x || point.y != g_lastTipPoint.y) {
        tipText_ = text;
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof(tool);
        tool.hwnd = Hwnd();
        tool.uId = reinterpret_cast<UINT_PTR>(Hwnd());
        tool.lpszText = tipText_.data();
        ::SendMessageW(tooltip_.get(), TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
        g_lastTipPoint = point;
      }
      MSG relayed{Hwnd(), message, w, l, 0, {}};
      ::SendMessageW(tooltip_.get(), TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
    }
  }
  // Tracking ends once WM_MOUSELEAVE arrives, so OnMouseLeave clears the flag and the next move
  // starts it again. A failed start leaves 0 and is retried on the next move.
  if (!tracking_) {
    TRACKMOUSEEVENT track{};
    track.cbSize = sizeof(track);
    track.dwFlags = TME_LEAVE | TME_HOVER;
    track.hwndTrack = Hwnd();
    track.dwHoverTime = kHoverTime;
    tracking_ = ::TrackMouseEvent(&track) ? 1 : 0;
  }
}

void CListCtrlEx2::OnMouseLeave() {
  tracking_ = 0;
  if (tooltip_) ::SendMessageW(tooltip_.get(), TTM_ACTIVATE, FALSE, 0);
}

bool CListCtrlEx2::RefusesZeroWidth(NMHEADERW& change, LRESULT& result) const {
  // The system's header never asks for less than 0; Wine's asks for the negative width of a drag
  // past the column's left edge, which comes to the same.
  if (settingWidth_ || !change.pitem || change.pitem->mask != HDI_WIDTH || change.pitem->cxy > 0) return false;
  // Dragging a 120 pixel column shut puts 120 back into the notice, and TRUE tells the header to
  // drop the change.
  change.pitem->cxy = HeaderItemWidth(change.iItem);
  result = TRUE;
  return true;
}

bool CListCtrlEx2::OnMessage(UINT message, WPARAM w, LPARAM l, LRESULT& result) {
  switch (message) {
    case LVM_GETITEMSTATE:
      // A query for all state bits of a heading row is answered with all bits set; other masks and
      // rows go to the list view.
      if (l == kAllStates) {
        const ListRowRecord* record = RecordOfRow(static_cast<int>(w));
        if (record && lists::IsHeadingKind(record->kind)) {
          result = static_cast<LRESULT>(0xFFFFFFFF);
          return true;
        }
      }
      return false;
    case LVM_SETCOLUMNWIDTH:
      // The list view passes the width on to its header, whose change notice comes back here: a
      // width the owner sets (0 hides a column) is not a drag and is not refused.
      ++settingWidth_;
      // The header's notice arrives inside this call, so the counter must stay raised until it
      // returns.
      result = Default();
      --settingWidth_;
      return true;
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(l);
      // Either character set may arrive. The index, mask and width read from the notice lie at the
      // same offsets in both forms.
      if (header->code == HDN_ITEMCHANGINGW || header->code == HDN_ITEMCHANGINGA)
        return RefusesZeroWidth(*reinterpret_cast<NMHEADERW*>(l), result);
      return COwnerDrawList::OnMessage(message, w, l, result);
    }
    case WM_SETCURSOR:
      if (!OnSetCursor()) return false;
      result = TRUE;
      return true;
    case WM_MOUSEMOVE:
      OnMouseMove(message, w, l);
      // Not marked as handled, so the list view still gets the move for its own tracking.
      return false;
    case WM_MOUSELEAVE:
      OnMouseLeave();
      return false;
    default:
      return COwnerDrawList::OnMessage(message, w, l, result);
  }
}
