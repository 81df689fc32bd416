// Commands on single plug-ins and the page's links: the context menu, the rating and trust links
// of a row, the trust button, ticking the recommended rows, reviews, web search, the rescue tool
// and the malware report.
#include "dialog/DlgBrambix.h"
#include "dialog/QueryEscape.h"
#include "dialogs/DlgPluginDetailInfo.h"
#include "dialogs/DlgPluginTrusted.h"
#include "dialogs/DlgVote.h"
#include "engine/EngineProperty.h"
#include "framework/ModuleState.h"
#include "framework/Text.h"
#include "resources/resource.h"
#include "services/SuiteServices.h"
#include "sysutil/RescueTool.h"

namespace page {
namespace {

constexpr char kReportUsage[] = "/custom.html?utf8=1&type=1";
constexpr wchar_t kDefaultSearchHost[] = L"search.tessaly.example";

// The menu's commands and the configuration texts that name them, in the order they are set.
constexpr struct {
  UINT command;
  const wchar_t* textKey;
} kMenuTexts[] = {
    {ID_PLUGIN_CLEAN, L"MenuTxtCleanThePlugin"},      {ID_PLUGIN_TRUST, L"MenuTxtTrustThePlugin"},
    {ID_PLUGIN_SEE_DETAIL, L"MenuTxtSeeDetailInfo"},  {ID_PLUGIN_SEE_REVIEWS, L"MenuTxtSeeNetFriendReview"},
    {ID_PLUGIN_SEARCH, L"MenuTxtSearchThePlugin"},
};

}  // namespace

bool CDlgBrambix::IsPluginRow(int row, ListRowRecord* record) const {
  ListRowRecord r;
  if (!list_.GetRowRecord(row, r) || !(r.kind & 1) || !r.entry) return false;
  if (record) *record = r;
  return true;
}

LRESULT CDlgBrambix::OnRowRightClick(int row) {
  ListRowRecord record;
  if (!IsPluginRow(row, &record)) return 1;
  fw::Menu menu(::LoadMenuW(fw::CurrentResourceModule(), MAKEINTRESOURCEW(IDR_PLUGIN_MENU)));
  HMENU popup = menu ? ::GetSubMenu(menu.get(), 0) : nullptr;
  if (!popup) return 1;
  const UINT state = adapter_.IsBusy() ? (MF_DISABLED | MF_GRAYED) : MF_ENABLED;
  for (const auto& item : kMenuTexts) {
    ::ModifyMenuW(popup, item.command, MF_BYCOMMAND | MF_STRING, item.command, Text(item.textKey).c_str());
    ::EnableMenuItem(popup, item.command, MF_BYCOMMAND | state);
  }
  selected_ = PluginItem::FromEntry(record.entry);
  POINT at;
  ::GetCursorPos(&at);
  ::TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_LEFTBUTTON, at.x, at.y, 0, Hwnd(), nullptr);
  return 1;
}

LRESULT CDlgBrambix::OnVoteLink(int row) {
  ListRowRecord record;
  if (!IsPluginRow(row, &record)) return 1;
  const PluginItem plugin = PluginItem::FromEntry(record.entry);
  dialogs::CDlgVote vote(config_);
  vote.SetCaption(WinCaption(L"MainDefault"));
  vote.SetUrlFormat(Text(L"PluginVoteUrl"));
  vote.SetPlugin(&plugin);
  vote.CentreOver(Hwnd());
  vote.DoModal();
  return 1;
}

void CDlgBrambix::ShowDetails() {
  dialogs::CDlgPluginDetailInfo details(config_);
  details.SetPlugin(selected_);
  details.CentreOver(Hwnd());
  details.DoModal();
}

void CDlgBrambix::OpenTrustedDialog() {
  if (!TrustAllowed()) return;
  dialogs::CDlgPluginTrusted dialog(config_);
  dialog.SetNotifyWindow(Hwnd());
  dialog.CentreOver(Hwnd());
  adapter_.LoadTrusted(&trusted_);
  dialog.SetTrustedList(trusted_);
  dialog.SetScanList(foundTrusted_);
  dialog.DoModal();
  const int n = dialog.UntrustedCount();
  untrustHappened_ = 0;
  UpdateStatus(kStatusUntrusted, &n);
}

LRESULT CDlgBrambix::OnTrustLink(int row) {
  ListRowRecord record;
  if (!IsPluginRow(row, &record)) return 1;
  selected_ = PluginItem::FromEntry(record.entry);
  TrustSelectedPlugin();
  return 1;
}

// While a scan or clean runs the trust commands do nothing, as their menu items, button and link
// show: a plug-in trusted in the middle of a clean would still be cleaned, and the engine's trust
// list would be read while the job walks it.
bool CDlgBrambix::TrustAllowed() const { return !adapter_.IsBusy(); }

int CDlgBrambix::TrustRow(int row) {
  ListRowRecord record;
  if (!list_.GetRowRecord(row, record) || !record.entry) return 0;
  IAntiPluginEntry* entry = record.entry;
  // An engine that could not trust the plug-in keeps it where it was, so the row stays and no
  // success is shown for it.
  if (!entry->Trust()) return 0;
  entry->SetDecision(4);
  list_.DeleteRow(row);
  PluginItem item = PluginItem::FromEntry(entry);
  foundTrusted_.push_back(item);
  trusted_.push_back(std::move(item));
  return 1;
}

void CDlgBrambix::TrustSelectedPlugin() {
  if (!selected_.entry || !TrustAllowed()) return;
  const int row = list_.FindEntryRow(selected_.entry);
  if (row < 0 || !TrustRow(row)) return;
  adapter_.LoadTrusted(&trusted_);
  const int n = static_cast<int>(trusted_.size());
  UpdateStatus(kStatusTrusted, &n);
}

void CDlgBrambix::OnTrustButton() {
  if (!TrustAllowed()) return;
  int selected = 0, trusted = 0;
  for (int row = list_.GetItemCount() - 1; row >= 0; --row) {
    if (!list_.GetCheck(row)) continue;
    ++selected;
    trusted += TrustRow(row);
  }
  if (selected == 0)
    services::KitMessageBox(Hwnd(), Text(L"PleaseSelectTrustingPlugin"), WinCaption(L"MainDefault"), 0);
  UpdateStatus(kStatusTrusted, &trusted);
}

void CDlgBrambix::TickRecommended() {
  for (int row = 0; row < list_.GetItemCount(); ++row) {
    ListRowRecord record;
    if (!list_.GetRowRecord(row, record) || !record.entry) continue;
    list_.SetCheck(row, engine::CategoryOf(record.entry) == kCategoryBad);
  }
}

void CDlgBrambix::OpenReviews() {
  ICommonService* service = services::CommonService();
  if (!service) return;
  const std::wstring address =
      fw::FillFormat(Text(L"SeePluginNetFriendReviewUrl"), {EscapeQueryText(selected_.title, 259)});
  service->OpenAddress(address.c_str());
}

void CDlgBrambix::SearchWeb() {
  if (selected_.title.empty()) return;
  ICommonService* service = services::CommonService();
  if (!service) return;
  std::wstring host = services::SuiteSetting(L"SearchHost");
  if (host.empty()) host = kDefaultSearchHost;
  const std::string escaped =
      EscapeQueryBytes(fw::ToCodePage(selected_.title, static_cast<UINT>(services::LanguageCodePage())), 1040);
  const std::string address = "http://" + fw::ToCodePage(host, CP_THREAD_ACP) + "/s?wd=" + escaped;
  service->OpenAddress(fw::FromCodePage(address, CP_THREAD_ACP).c_str());
}

void CDlgBrambix::OpenRescueTool() {
  sysutil::OpenRescueTool([this](const char* text, int length) { adapter_.UploadLog(text, length); });
}

void CDlgBrambix::ReportMalware() {
  adapter_.UploadLog(kReportUsage, static_cast<int>(sizeof(kReportUsage) - 1));
  ICommonService* service = services::CommonService();
  if (!service) return;
  // The report page's address carries %XX escapes of its own: it is not a format.
  const std::wstring address =
      fw::LoadText(IDS_REPORT_ADDRESS) + fw::Format(L"&lang=%s", services::LanguageName().c_str());
  service->OpenAddress(address.c_str());
}

}  // namespace page
