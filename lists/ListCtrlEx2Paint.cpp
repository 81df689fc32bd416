// Painting of the grouped list: heading rows, plug-in rows and detail rows, all drawn by the list
// itself with the UI kit's fonts and pictures. A plug-in row is painted from its engine entry read
// afresh, so a row always shows what the engine says now.
#include <vector>

#include "engine/PluginItem.h"
#include "framework/Text.h"
#include "lists/ListCtrlEx2.h"
#include "resources/resource.h"
#include "services/SuiteServices.h"
#include "uikit/UIConfig.h"

namespace {

// Text-drawing formats.
constexpr UINT kFormatA = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;  // 0x8824
constexpr UINT kFormatB = DT_SINGLELINE | DT_TOP | DT_NOPREFIX | DT_END_ELLIPSIS;      // 0x8820
// The one format here without DT_NOPREFIX: an ampersand in the text is not shown but underlines
// the character after it.
constexpr UINT kFormatC = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;                // 0x8024
constexpr UINT kFormatD = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;                    // 0x824
constexpr UINT kFormatE = DT_SINGLELINE | DT_TOP | DT_NOPREFIX;                        // 0x820
// DT_PATH_ELLIPSIS shortens a long path in the middle and keeps as much as it can of the part
// after the last backslash.
constexpr UINT kFormatF = DT_SINGLELINE | DT_TOP | DT_NOPREFIX | DT_PATH_ELLIPSIS;     // 0x4820
// Stops the build if an edit to the flags changes one of the values.
static_assert(kFormatA == 0x8824 && kFormatB == 0x8820 && kFormatC == 0x8024 && kFormatD == 0x824 &&
              kFormatE == 0x820 && kFormatF == 0x4820);

constexpr COLORREF kBadTitle = RGB(217, 100, 62);
constexpr COLORREF kKeepTitle = RGB(0, 127, 0);
constexpr COLORREF kLinkBlue = RGB(26, 102, 162);
constexpr COLORREF kSecondLine = RGB(64, 64, 64);
constexpr COLORREF kScoreBlue = RGB(44, 151, 195);
constexpr COLORREF kDetailLabel = RGB(102, 102, 102);
constexpr COLORREF kBlack = RGB(0, 0, 0);
// Must equal the constant of the same name in the mouse code, which decides whether the vote link
// takes clicks.
constexpr int kUnratedLegacyId = 70000;
// Added to a band already moved in by 5, so the link text starts 155 pixels from the row's edge,
// inside the 150 to 200 that InShowAllLink tests.
constexpr int kShowAllOffset = 150;

// "Default" below is the colour already in the device context.
constexpr COLORREF kDefaultColour = CLR_INVALID;

// Puts the earlier text colour back after drawing, so that a later call with the default colour
// does not inherit this one.
void DrawTextIn(HDC dc, const std::wstring& text, RECT r, UINT format, COLORREF colour = kDefaultColour) {
  COLORREF previous = kDefaultColour;
  if (colour != kDefaultColour) previous = ::SetTextColor(dc, colour);
  ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, format);
  if (colour != kDefaultColour) ::SetTextColor(dc, previous);
}

// For a row from 0 to 40 this gives 5 to 25 and LowerBand gives 20 to 35; the two lines' bands
// overlap by 5 pixels.
RECT UpperBand(const RECT& r) {
  const int half = (r.bottom - r.top) / 2;
  return RECT{r.left, r.top + 5, r.right, r.top + half + 5};
}

RECT LowerBand(const RECT& r) {
  const int half = (r.bottom - r.top) / 2;
  return RECT{r.left, r.top + half, r.right, r.bottom - 5};
}

}  // namespace

// Plain handles obtained from the kit's font provider; nothing here deletes them. Both are null
// without a provider, and then no text painter is called.
struct CListCtrlEx2::Fonts {
  HFONT bold;
  HFONT normal;
};

std::wstring CListCtrlEx2::ConfigText(const wchar_t* name) const {
  std::wstring text;
  if (config_) config_->GetText(name, text);
  return text;
}

// RefusesZeroWidth calls this while a change is still pending, so it gets the width from before
// the drag. Without a header it is 0.
int CListCtrlEx2::HeaderItemWidth(int index) const {
  fw::CHeaderCtrl header;
  header.Attach(GetHeader());
  return header.Hwnd() ? header.GetItemWidth(index) : 0;
}

// The results are indexed by column number, not by place on screen. Widths 300, 100 and 80 shown
// in the order 0, 2, 1 give the left edges 0, 380 and 300.
CListCtrlEx2::ColumnLayout CListCtrlEx2::ReadColumns() const {
  ColumnLayout layout;
  fw::CHeaderCtrl header;
  header.Attach(GetHeader());
  const int columns = header.Hwnd() ? header.GetItemCount() : 0;
  if (columns <= 0) return layout;
  std::vector<int> order(static_cast<size_t>(columns));
  // If the order cannot be read, the columns are taken in their numbered order.
  if (!Send(LVM_GETCOLUMNORDERARRAY, columns, reinterpret_cast<LPARAM>(order.data())))
    for (int i = 0; i < columns; ++i) order[static_cast<size_t>(i)] = i;
  layout.left.assign(static_cast<size_t>(columns), 0);
  layout.width.assign(static_cast<size_t>(columns), 0);
  int left = 0;
  for (int index : order) {
    if (index < 0 || index >= columns) continue;
    const int width = header.GetItemWidth(index);
    layout.left[static_cast<size_t>(index)] = left;
    layout.width[static_cast<size_t>(index)] = width;
    left += width;
  }
  return layout;
}

RECT CListCtrlEx2::CellOf(const RECT& item, const ColumnLayout& columns, int column) {
  // A column that does not exist gets a cell of no width at the row's left edge, so callers need
  // not check the number.
  if (column < 0 || static_cast<size_t>(column) >= columns.left.size()) return RECT{item.left, item.top, item.left, item.bottom};
  const int left = item.left + columns.left[static_cast<size_t>(column)];
  return RECT{left, item.top, left + columns.width[static_cast<size_t>(column)], item.bottom};
}

void CListCtrlEx2::DrawRowContents(HDC dc, const DRAWITEMSTRUCT& item) {
  const int row = static_cast<int>(item.itemID);
  const RECT& r = item.rcItem;
  const int key = KeyOfRow(row);

  ISkivra* kit = services::Kit();
  IKitFonts* fontProvider = kit ? kit->GetFonts() : nullptr;
  const Fonts fonts{fontProvider ? fontProvider->GetFont(1) : nullptr,
                    fontProvider ? fontProvider->GetFont(0) : nullptr};
  // Both the fonts and the owner pointer are needed for text; without them a plug-in row still
  // gets its check box.
  const bool texts = fontProvider && owner_;

  // Detail rows are handled first and return, so they get no check box and no record look-up.
  if (IsDetailKey(key)) {
    if (texts) PaintDetailRow(dc, r, details_.at(key), fonts);
    return;
  }

  const ListRowRecord* record = RecordOfKey(key);
  const bool heading = record && lists::IsHeadingKind(record->kind);
  const ColumnLayout columns = ReadColumns();
  const int firstWidth = columns.width.empty() ? 0 : columns.width[0];
  // No box is drawn once column 0 is no wider than the box itself, which would otherwise spill
  // over the next column.
  if (!heading && firstWidth > lists::kCheckBoxSize) DrawCheckBox(dc, r.left + 22, r.top + 7, GetCheck(row));

  if (!texts || !record) return;
  ::SetBkMode(dc, TRANSPARENT);
  if (heading)
    PaintHeadingRow(dc, r, row, *record, fonts);
  else if (record->entry)
    PaintPluginRow(dc, r, row, *record, fonts, columns);
}

// Heading texts use the full width of the row and ignore the columns.
void CListCtrlEx2::PaintHeadingRow(HDC dc, const RECT& item, int row, const ListRowRecord& record,
                                   const Fonts& fonts) {
  RECT r = item;
  r.left += 5;
  const RECT upper = UpperBand(r);
  const RECT lower = LowerBand(r);
  const std::wstring title = GetItemText(row, 0);

  ::SelectObject(dc, fonts.bold);
  switch (record.kind) {
    case kGroupBad:
      DrawTextIn(dc, title, upper, kFormatA, kBadTitle);
      ::SelectObject(dc, fonts.normal);
      DrawTextIn(dc, ConfigText(L"VicousSoftDesc"), lower, kFormatA, kSecondLine);
      break;
    case kGroupKeep:
      DrawTextIn(dc, title, upper, kFormatB, kKeepTitle);
      // The flag is the one InShowAllLink tests, so the link is painted exactly while it can be
      // clicked.
      if (showAllVisible_) {
        RECT link = upper;
        ::OffsetRect(&link, kShowAllOffset, 0);
        DrawTextIn(dc, fw::LoadText(IDS_SHOW_ALL), link, kFormatB, kLinkBlue);
      }
      ::SelectObject(dc, fonts.normal);
      DrawTextIn(dc, ConfigText(L"OtherSoftDesc"), lower, kFormatC, kSecondLine);
      break;
    // Of the three heading kinds this leaves the cleanable group, whose title keeps the colour
    // already set and whose second line comes from the resources, not the configuration.
    default:
      DrawTextIn(dc, title, upper, kFormatB);
      ::SelectObject(dc, fonts.normal);
      DrawTextIn(dc, fw::LoadText(IDS_GROUP_CLEANABLE_DESC), lower, kFormatA, kSecondLine);
      break;
  }
}

void CListCtrlEx2::PaintPluginRow(HDC dc, const RECT& item, int row, const ListRowRecord& record,
                                  const Fonts& fonts, const ColumnLayout& columns) {
  // One read of the entry serves the whole row. Kind and key still come from the record, and the
  // text of column 4 from the list item.
  const PluginItem plugin = PluginItem::FromEntry(record.entry);
  auto cell = [&](int column) {
    RECT c = CellOf(item, columns, column);
    c.left += 5;
    return c;
  };

  // Column 0: title and description, right of the check box.
  RECT name = CellOf(item, columns, 0);
  // The text begins after the plus box and the check box but still ends at the column's right
  // edge. TipTextAt uses the same 42 to decide whether the description fits.
  name.left = item.left + 42;
  ::SelectObject(dc, fonts.bold);
  DrawTextIn(dc, plugin.title, UpperBand(name), kFormatB,
             record.kind == kKindBadPlugin ? kBadTitle : kDefaultColour);
  ::SelectObject(dc, fonts.normal);
  DrawTextIn(dc, plugin.description, LowerBand(name), kFormatA, kSecondLine);

  DrawTextIn(dc, plugin.company, cell(1), kFormatA);

  const RECT rating = cell(2);
  // The limit splits rows in two: below it stars and a score line, from it on only the no-votes
  // text further down.
  if (plugin.legacyId < kUnratedLegacyId) PaintStars(dc, rating, item, record, plugin);

  // Being in the expanded_ map makes a row expandable; its flag there chooses the minus or the
  // plus picture.
  if (IsExpandable(record.key)) {
    const RECT box{item.left + 6, item.top + 9, item.left + 15, item.top + 18};
    if (IsExpanded(record.key))
      DrawModuleBitmap(dc, minusBox_, minusBoxPrepared_, IDB_MINUS_BOX, box, false);
    else
      DrawModuleBitmap(dc, plusBox_, plusBoxPrepared_, IDB_PLUS_BOX, box, false);
  }

  if (plugin.legacyId >= kUnratedLegacyId) {
    RECT r = rating;
    // The cell already starts 5 pixels in, so this text begins 10 from the column's edge; the
    // shorter bottom raises the centred line a little.
    r.left += 5;
    r.bottom -= 5;
    DrawTextIn(dc, fw::LoadText(IDS_NO_VOTES), r, kFormatD, kScoreBlue);
  } else {
    // The vote wording appears only for a votable plug-in; the others show the plain score.
    const UINT format = plugin.votable ? IDS_SCORE_VOTE : IDS_SCORE;
    DrawTextIn(dc, fw::FormatText(format, static_cast<double>(plugin.score)), LowerBand(rating), kFormatA,
               kScoreBlue);
  }

  DrawTextIn(dc, ConfigText(engine::AdviceTextKey(plugin.cleanAdvice)), cell(3), kFormatA);
  DrawTextIn(dc, GetItemText(row, 4), cell(4), kFormatA, kScoreBlue);
}

// The gray stars go down first as the full scale, and the coloured ones cover their left part. The
// other order would hide the score.
void CListCtrlEx2::PaintStars(HDC dc, const RECT& cell, const RECT& item, const ListRowRecord& record,
                              const PluginItem& plugin) {
  const int half = (item.bottom - item.top) / 2;
  // In a row from 0 to 40 the stars get 7 to 27, above the score line in the lower band.
  const RECT band{cell.left, item.top + 7, cell.right, item.top + half + 7};
  if (grayStar_ && !grayStar_->IsEmpty()) grayStar_->DrawImageState(dc, &band, band.left, band.top, 0);
  const KitImage& coloured = record.kind == kKindBadPlugin ? redStar_ : yellowStar_;
  if (coloured && !coloured->IsEmpty()) {
    // The fraction of the picture's width is cut to whole pixels: a picture 70 wide at 0.33 shows
    // 23.
    const int width = static_cast<int>(static_cast<float>(starSize_.cx) * plugin.scoreFraction);
    coloured->DrawClipped(dc, &band, band.left, band.top, width);
  }
}

// All positions are fixed distances from the row's left edge, so changing the column widths does
// not move a detail row's contents.
void CListCtrlEx2::PaintDetailRow(HDC dc, const RECT& item, const DetailRecord& detail, const Fonts& fonts) {
  ::SetBkMode(dc, TRANSPARENT);
  ::SelectObject(dc, fonts.normal);
  const int left = item.left;
  const int middle = (item.top + item.bottom) / 2;

  // The label has the 36 pixels from 42 to 78 before the category begins; a longer translation
  // would run under it. The description fills the upper half.
  DrawTextIn(dc, fw::LoadText(IDS_DETAIL_TYPE_LABEL), RECT{left + 42, middle, left + 260, item.bottom}, kFormatA,
             kDetailLabel);
  DrawTextIn(dc, detail.category, RECT{left + 78, middle, left + 260, item.bottom}, kFormatA, kBlack);
  DrawTextIn(dc, detail.description, RECT{left + 42, item.top, left + 260, middle}, kFormatA, kBlack);

  // Again 36 pixels for the label, with the path starting at 316. Both are aligned to the top, 10
  // pixels down, so they share a line.
  DrawTextIn(dc, fw::LoadText(IDS_DETAIL_PATH_LABEL), RECT{left + 280, item.top + 10, left + 630, item.bottom},
             kFormatE, kDetailLabel);
  DrawTextIn(dc, detail.path, RECT{left + 316, item.top + 10, left + 630, item.bottom}, kFormatF, kBlack);

  // The pen is declared before the scope that selects it, so it is destroyed after it; GDI does
  // not delete a pen still selected into a device context. The line at 270 runs midway between the
  // blocks ending at 260 and starting at 280.
  fw::Pen line(::CreatePen(PS_SOLID, 1, lists::kRowBorder));
  fw::SelectObjectScope pen(dc, line.get());
  ::MoveToEx(dc, left + 270, item.top, nullptr);
  ::LineTo(dc, left + 270, item.bottom);
}
