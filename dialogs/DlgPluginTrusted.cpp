/*
 * Lists trusted plug-ins and withdraws the trust of the ticked ones. SetTrustedList sorts the
 * caller's vector and keeps a pointer to it; OnInitDialog then turns its records into rows. A row
 * is tied to its safe entry through the row record's key in safeEntries_, so the link does not
 * depend on row positions. Removing trust goes from row to safe entry to record, and takes the
 * plug-in out of the caller's vector, the map and the list control before the window in notify_ is
 * told.
 */
#include "dialogs/DlgPluginTrusted.h"

#include <algorithm>

#include "dialogs/DialogLook.h"
#include "framework/Text.h"
#include "lists/ListMessages.h"
#include "resources/resource.h"

namespace dialogs {
namespace {

constexpr wchar_t kWindowEntry[] = L"TrustedPlugin";
constexpr int kRowHeight = 25;
constexpr COLORREF kListColour = 0xD8E9EC;

// Only A to Z are folded, so the order does not depend on the locale.
wchar_t FoldAsciiCase(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

}  // namespace

// The times are compared as text from the left, and a string that is a prefix of another comes
// first.
bool TrustTimeLess(const PluginItem& a, const PluginItem& b) {
  return std::lexicographical_compare(a.trustTime.begin(), a.trustTime.end(), b.trustTime.begin(), b.trustTime.end(),
                                      [](wchar_t x, wchar_t y) { return FoldAsciiCase(x) < FoldAsciiCase(y); });
}

CDlgPluginTrusted::CDlgPluginTrusted(const UIConfig& config, HWND parent)
    : CDialog(IDD_TRUSTED), config_(config), parent_(parent) {}

// The vector is borrowed: it must outlive the dialog's use of it, is reordered here and loses
// records as trust is removed.
void CDlgPluginTrusted::SetTrustedList(std::vector<PluginItem>& trusted) {
  trusted_ = &trusted;
  std::sort(trusted.begin(), trusted.end(), TrustTimeLess);
}

void CDlgPluginTrusted::BindControls() {
  Bind(title_, IDC_TRUSTED_TITLE);
  list_.SubclassDlgItem(IDC_TRUSTED_LIST, Hwnd());
  Bind(close_, IDC_TRUSTED_CLOSE);
  Bind(untrust_, IDC_TRUSTED_UNTRUST);
}

bool CDlgPluginTrusted::OnInitDialog() {
  keys_.Start(Hwnd());
  AnchorControls(Hwnd(), {{IDC_TRUSTED_LIST, 3}, {IDC_TRUSTED_UNTRUST, 12}, {IDC_TRUSTED_CLOSE, 12}});
  WithKitSettings(list_, [](IKitSkin* skin) {
    skin->SetFlag(1);
    skin->SetColour(kListColour);
    skin->SetMargins(0, 1, 0, 1);
  });
  InsertColumns();
  list_.SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_LABELTIP);
  list_.SetItemHeight(kRowHeight);
  ApplyConfiguredSize(Hwnd(), config_, kWindowEntry);
  SetText(ConfigCaption(config_, kWindowEntry));
  FillList();
  SkinWithKit(Hwnd(), 0);
  WithKitSettings(list_, [](IKitSkin* skin) {
    skin->SetFlag(1);
    skin->SetMargins(1, 1, 1, 1);
  });
  WithKitSettings(Hwnd(), [](IKitSkin* skin) { skin->SetValue(1); });
  untrust_.Enable(false);
  dialogs::CentreOver(Hwnd(), centreOver_ ? centreOver_ : parent_);
  return true;
}

void CDlgPluginTrusted::InsertColumns() {
  list_.InsertColumn(0, ConfigText(config_, L"SoftName"), LVCFMT_LEFT, 200);
  list_.InsertColumn(1, ConfigText(config_, L"Description"), LVCFMT_LEFT, 200);
  list_.InsertColumn(2, ConfigText(config_, L"Companny"), LVCFMT_LEFT, 100);
  list_.InsertColumn(3, fw::LoadText(IDS_TRUST_TIME_COLUMN), LVCFMT_LEFT, 100);
}

void CDlgPluginTrusted::FillList() {
  if (trusted_) {
    for (const PluginItem& record : *trusted_) {
      // Equal sort values put the newer row first, so the rows show in the reverse of the list.
      const int row = (record.category & kCategoryBadBit) ? list_.AddBadPlugin(nullptr, record.score, 0, L"")
                                                           : list_.AddKeepPlugin(nullptr, record.score, 0, L"");
      if (row < 0) continue;
      ListRowRecord rowRecord;
      // The key is read back from the new row; rows move as others are inserted or deleted, so the
      // row number would not do.
      if (list_.GetRowRecord(row, rowRecord)) safeEntries_[rowRecord.key] = record.safeEntry;
      list_.SetItemText(row, 0, record.title);
      list_.SetItemText(row, 1, record.description);
      list_.SetItemText(row, 2, record.company);
      list_.SetItemText(row, 3, record.trustTime);
    }
  }
  ShowCount();
  FitLastColumn();
}

void CDlgPluginTrusted::ShowCount() {
  const int count = trusted_ ? static_cast<int>(trusted_->size()) : 0;
  title_.SetText(fw::FormatText(IDS_TRUSTED_TITLE, count));
}

void CDlgPluginTrusted::FitLastColumn() {
  // A size message can arrive before the list is bound, and then there is nothing to fit.
  if (!list_.IsWindow()) return;
  fw::CHeaderCtrl header;
  header.Attach(list_.GetHeader());
  const int columns = header.Hwnd() ? header.GetItemCount() : 0;
  // For the last column this value makes the list view stretch it over the remaining width.
  if (columns > 0) list_.SetColumnWidth(columns - 1, LVSCW_AUTOSIZE_USEHEADER);
}

IAntiPluginSafeEntry* CDlgPluginTrusted::SafeEntryOfRow(int row) const {
  ListRowRecord record;
  if (!list_.GetRowRecord(row, record)) return nullptr;
  auto it = safeEntries_.find(record.key);
  return it != safeEntries_.end() ? it->second : nullptr;
}

// The record is copied before erase destroys it; without a match the caller gets a default record.
PluginItem CDlgPluginTrusted::TakeTrustedRecord(IAntiPluginSafeEntry* safeEntry) {
  PluginItem copy;
  if (!trusted_) return copy;
  auto it = std::find_if(trusted_->begin(), trusted_->end(),
                         [safeEntry](const PluginItem& r) { return r.safeEntry == safeEntry; });
  if (it == trusted_->end()) return copy;
  copy = *it;
  trusted_->erase(it);
  return copy;
}

// Title and description must both match. The result points into scanned_, so it holds only while
// that vector is unchanged.
const PluginItem* CDlgPluginTrusted::FindScanned(const PluginItem& record) const {
  if (!scanned_) return nullptr;
  auto it = std::find_if(scanned_->begin(), scanned_->end(), [&record](const PluginItem& r) {
    return r.title == record.title && r.description == record.description;
  });
  return it != scanned_->end() ? &*it : nullptr;
}

void CDlgPluginTrusted::RemoveTrustOfRow(int row) {
  IAntiPluginSafeEntry* safeEntry = SafeEntryOfRow(row);
  // Nothing has been changed yet at this point, so a refusal leaves list, map and vector in step.
  if (!safeEntry || !safeEntry->Untrust()) return;  // the row stays, ticked
  PluginItem copy = TakeTrustedRecord(safeEntry);
  ListRowRecord rowRecord;
  // The key has to be read before DeleteRow, after which this index means another row or none.
  if (list_.GetRowRecord(row, rowRecord)) safeEntries_.erase(rowRecord.key);
  list_.DeleteRow(row);
  // The page gets the plug-in with what its last scan knew of it, when the scan found it.
  if (const PluginItem* scanned = FindScanned(copy)) copy = *scanned;
  // SendMessage returns only after the window has handled the message, so the address of the local
  // copy is good during the call. The counter covers just the removals that were sent.
  if (::IsWindow(notify_)) {
    ::SendMessageW(notify_, kMsgPluginUntrusted, 0, reinterpret_cast<LPARAM>(&copy));
    ++untrusted_;
  }
  ShowCount();
}

void CDlgPluginTrusted::RemoveTrustOfTickedRows() {
  // From the last row up, so that deleting a row leaves the rows still to visit where they were.
  for (int row = list_.GetItemCount() - 1; row >= 0; --row) {
    // With rows 1 and 3 ticked, 3 goes first and 1 keeps its index.
    if (list_.GetCheck(row)) RemoveTrustOfRow(row);
  }
  untrust_.Enable(false);
}

bool CDlgPluginTrusted::AnyRowTicked() const {
  const int rows = list_.GetItemCount();
  for (int row = 0; row < rows; ++row) {
    if (list_.GetCheck(row)) return true;
  }
  return false;
}

void CDlgPluginTrusted::OnCheckChanged(bool checked) {
  // One tick is enough to enable the button; after an untick the remaining rows have to be
  // searched.
  if (checked)
    untrust_.Enable(true);
  else if (!AnyRowTicked())
    untrust_.Enable(false);
}

bool CDlgPluginTrusted::OnCommand(int id, int code, HWND control) {
  switch (id) {
    case IDC_TRUSTED_UNTRUST:
      RemoveTrustOfTickedRows();
      return true;
    case IDC_TRUSTED_CLOSE:
      EndDialog(IDOK);
      return true;
    default:
      return CDialog::OnCommand(id, code, control);  // Escape ends with 2
  }
}

void CDlgPluginTrusted::OnSize(UINT, int, int) { FitLastColumn(); }

bool CDlgPluginTrusted::OnMessage(UINT message, WPARAM w, LPARAM l, LRESULT& result) {
  if (message == lists::kMsgCheckChanged) {
    OnCheckChanged(w != 0);
    result = 0;
    return true;
  }
  return CDialog::OnMessage(message, w, l, result);
}

void CDlgPluginTrusted::OnDestroy() { keys_.Stop(); }

}  // namespace dialogs
