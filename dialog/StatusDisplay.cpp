// The status display: one UpdateStatus per change of the page's situation, setting the status line,
// the buttons, the links and the list's action column together, then one delayed repaint.
#include "dialog/DlgBrambix.h"
#include "resources/resource.h"
#include "framework/Text.h"
#include "services/SuiteServices.h"

namespace page {
namespace {

// Module-wide time of the last scan progress that reached the screen; all ones: never.
ULONGLONG g_lastProgress = ~0ULL;

constexpr int kRichTitleKind = 10701;

}  // namespace

std::wstring CDlgBrambix::Text(const wchar_t* key) const {
  std::wstring out;
  config_.GetText(key, out);
  return out;
}

std::wstring CDlgBrambix::PromptText(const wchar_t* key) const {
  std::wstring out;
  config_.GetPromptText(key, out);
  return out;
}

std::wstring CDlgBrambix::WinCaption(const wchar_t* key) const {
  std::wstring out;
  config_.GetWinCaption(key, out);
  return out;
}

// A prompt picture that loads replaces the status picture and shows it; one that does not leaves
// the earlier picture and its visibility alone.
void CDlgBrambix::ShowPromptPicture(const wchar_t* key) {
  HBITMAP picture = config_.LoadPromptPicture(key);
  if (!picture) return;
  ShowInStatusPicture(picture);
  statusBitmap_.reset(picture);
  statusPicture_.Show(true);
}

// The control hands back the picture it showed until now, and frees none when it goes. Unless
// that picture is our own (freed by its member), nobody else owns it: it is the template's, which
// the control loaded itself, or a copy the control made of ours (it copies a picture with alpha).
void CDlgBrambix::ShowInStatusPicture(HBITMAP picture) {
  fw::Bitmap replaced(statusPicture_.SetBitmap(picture));
  if (replaced.get() == statusBitmap_.get()) replaced.release();
}

void CDlgBrambix::LayoutTitleArea() {
  RECT d = ClientRect();
  RECT p = statusPicture_.RectInParent();
  RECT bar = progress_.RectInParent();
  int x = (statusPicture_.IsVisible() ? p.right : d.left) + 5;
  if (progress_.IsVisible()) {
    title_.SetPosition(x, d.top + 5);
    progress_.SetPosition(x, d.top + 26);
  } else {
    title_.SetPosition(x, p.top - 1);
    progress_.SetPosition(x, bar.top);
  }
  title_.Invalidate(true);
  Invalidate(true);
}

void CDlgBrambix::UpdateTrustedLink(bool plain, bool enabled) {
  trustedLink_.Enable(enabled);
  trustedLink_.SetText(plain ? fw::LoadText(IDS_TRUSTED_LINK)
                             : fw::FormatText(IDS_TRUSTED_LINK_COUNTED, static_cast<int>(trusted_.size())));
  trustedLink_.RedrawNow();
}

void CDlgBrambix::ShowResultsView(bool show) {
  start_.Show(!show);
  tip_.Show(!show);
  list_.Show(show);
  cleanButton_.Show(show);
  scanButton_.Show(show);
  statusPicture_.Show(show);
  reportLink_.Enable(true);
  reportLink_.RedrawNow();
  UpdateTrustedLink(false, true);
}

void CDlgBrambix::EnableCheckRecommendedLink(bool enable) {
  checkRecommendedLink_.Enable(enable);
  checkRecommendedLink_.RedrawNow();
}

void CDlgBrambix::SetRichTitle(const std::wstring& text) {
  ISkivra* kit = services::Kit();
  IKitSkin* rich = nullptr;
  if (!kit || kit->GetSkinObject(title_.Hwnd(), kRichTitleKind, &rich) != 0 || !rich) return;
  rich->SetValue(1);
  rich->SetText(text.c_str());
}

void CDlgBrambix::BusyLook() {
  cleanButton_.Enable(false);
  trust_.Enable(false);
  scanButton_.Show(false);
  cancel_.Show(true);
}

void CDlgBrambix::DisableCleanAndTrustWhenEmpty() {
  if (list_.GetItemCount() == 0) {
    cleanButton_.Enable(false);
    trust_.Enable(false);
  }
}

void CDlgBrambix::IdleLook() {
  progress_.Show(false);
  LayoutTitleArea();
  cleanButton_.Enable(true);
  trust_.Enable(true);
  scanButton_.SetText(fw::LoadText(IDS_RESCAN));
  scanButton_.Show(true);
  cancel_.Show(false);
  DisableCleanAndTrustWhenEmpty();
  UpdateTrustedLink(false, true);
  reportLink_.Enable(true);
  reportLink_.RedrawNow();
  EnableCheckRecommendedLink(true);
}

void CDlgBrambix::ResetToStart() {
  statusPicture_.Show(false);
  title_.SetText(PromptText(L"ScanInit"));
  progress_.SetRange(0, 100);
  progress_.Show(false);
  progress_.SetPos(0);
  LayoutTitleArea();
  list_.ClearAll();
  cleanButton_.SetText(fw::LoadText(IDS_CLEAN_NOW));
  trust_.SetText(fw::LoadText(IDS_TRUST_PLUGIN));
  scanButton_.SetText(fw::LoadText(IDS_SCAN));
  cancel_.SetText(fw::LoadText(IDS_CANCEL));
  cancel_.Show(false);
  UpdateTrustedLink(true, false);
  reportLink_.Enable(false);
  reportLink_.RedrawNow();
  EnableCheckRecommendedLink(false);
}

DWORD CDlgBrambix::ProgressShownAt() { return static_cast<DWORD>(g_lastProgress); }

bool CDlgBrambix::ProgressPassesThrottle() {
  const ULONGLONG now = ::GetTickCount();
  if (g_lastProgress != ~0ULL) {
    const LONGLONG since = static_cast<LONGLONG>(now - g_lastProgress);
    if (since >= 0 && since <= 70) return false;
  }
  g_lastProgress = now;
  return true;
}

// A list view that draws moves and repaints its rows at once when a column's width changes, and
// again when column 0 is fitted to what is left, which under Wine takes longer than a frame for
// each; held, the change is shown with the list's next repaint.
void CDlgBrambix::SetActionColumn(int width, const std::wstring& title) {
  StartListHold();
  list_.SetColumnWidth(4, width);
  list_.SetColumnTitle(4, title);
}

void CDlgBrambix::ShowScanResult(bool cancelled) {
  SetActionColumn(50, fw::LoadText(IDS_ACTION_COLUMN));
  const wchar_t* prompt;
  std::wstring text;
  if (scanCount_.found <= 0) {
    prompt = cancelled ? L"ScanCanceledWithoutPlugin" : L"ScanFinishWithoutPlugin";
    text = PromptText(prompt);
  } else if (scanCount_.bad > 0) {
    prompt = cancelled ? L"ScanCanceledWithVicousPlugin" : L"ScanFinishWithViciousPlugin";
    text = fw::FillFormat(PromptText(prompt), {scanCount_.found, scanCount_.bad});
  } else if (!cancelled && scanCount_.found == scanCount_.trusted) {
    prompt = L"ScanFinishWithAllPluginTrusted";
    text = fw::FillFormat(PromptText(prompt), {scanCount_.found});
  } else {
    prompt = cancelled ? L"ScanCanceledWithoutViciousPlugin" : L"ScanFinishWithOutViciousPlugin";
    text = fw::FillFormat(PromptText(prompt), {scanCount_.found});
  }
  ShowPromptPicture(prompt);
  SetRichTitle(text);
  if (!cancelled) progress_.SetPos(100);
  IdleLook();
  ReleaseListRedraw();
  if (!cancelled) scanButton_.RedrawNow();
}

void CDlgBrambix::ShowCleanCancelled() {
  const wchar_t* prompt;
  std::wstring text;
  if (clean_.processed <= 0) {
    prompt = L"CleanCanceledWithoutPlugin";
    text = PromptText(prompt);
  } else if (clean_.processed == clean_.failed) {
    prompt = L"CleanCanceledAllFail";
    text = PromptText(prompt);
  } else if (clean_.failed > 0) {
    prompt = L"CleanCanceledWithFail";
    text = fw::FillFormat(PromptText(prompt), {clean_.processed, clean_.failed});
  } else {
    prompt = L"CleanCanceledWithPlugin";
    text = fw::FillFormat(PromptText(prompt), {clean_.processed});
  }
  ShowPromptPicture(prompt);
  SetRichTitle(text);
  IdleLook();
}

void CDlgBrambix::RecordUsageCount() {
  IHistoryManager* manager = services::ProductHistoryManager();
  if (!manager || clean_.succeeded == 0) return;
  if (IHistoryCounter* counter = manager->GetCounter(L"brambix", 1)) counter->Add(clean_.succeeded);
  manager->Commit(0);
}

void CDlgBrambix::ShowCleanFinished() {
  RecordUsageCount();
  const wchar_t* prompt;
  std::wstring text;
  if (clean_.processed == clean_.succeeded) {
    prompt = clean_.restartNeeded ? L"CleanSuccessWithReboot" : L"CleanSuccess";
    text = fw::FillFormat(PromptText(prompt), {clean_.processed});
  } else if (clean_.processed != clean_.failed) {
    prompt = L"CleanFinishWithFail";
    text = fw::FillFormat(PromptText(prompt), {clean_.processed, clean_.failed});
  } else {
    prompt = L"CleanfinishWithAllFail";
    text = PromptText(prompt);
  }
  ShowPromptPicture(prompt);
  SetRichTitle(text);
  IdleLook();
  scanButton_.RedrawNow();
}

void CDlgBrambix::ShowTrusted(const int* number) {
  if (number && *number >= 1) {
    ShowPromptPicture(L"TrustPluginSuccess");
    SetRichTitle(fw::FillFormat(PromptText(L"TrustPluginSuccess"), {*number}));
    progress_.Show(false);
    LayoutTitleArea();
    UpdateTrustedLink(false, true);
  }
  DisableCleanAndTrustWhenEmpty();
}

void CDlgBrambix::ShowUntrusted(const int* number) {
  if (number && *number >= 1) {
    ShowPromptPicture(L"DisTrustPluginSuccess");
    untrustHappened_ = 1;
    SetRichTitle(fw::FillFormat(PromptText(L"DisTrustPluginSuccess"), {*number}));
    progress_.Show(false);
    LayoutTitleArea();
    UpdateTrustedLink(false, true);
  }
  if (list_.GetItemCount() > 0) {
    cleanButton_.Enable(true);
    trust_.Enable(true);
  }
}

void CDlgBrambix::UpdateStatus(int kind, const void* record) {
  // Whatever follows a job's progress shows the list and the bar as they are; a scan's end changes
  // the action column first, and shows the list after that.
  const bool progress = kind == kStatusScanProgress || kind == kStatusCleanProgress;
  const bool scanEnds = kind == kStatusScanCancelled || kind == kStatusScanFinished;
  if (!progress) progressPaint_.SetPaced(false);
  if (!progress && kind != kStatusScanStarted) EndEmptyingList();
  if (!progress && !scanEnds) ReleaseListRedraw();
  switch (kind) {
    case kStatusReset:
    case kStatusResetAlias:
      ResetToStart();
      break;
    case kStatusScanStarted:
      statusPicture_.Show(false);
      title_.SetText(PromptText(L"Scaning"));
      progress_.SetPos(0);
      progress_.Show(true);
      LayoutTitleArea();
      BusyLook();
      BeginEmptyingList();
      UpdateTrustedLink(true, false);
      reportLink_.Enable(false);
      reportLink_.RedrawNow();
      EnableCheckRecommendedLink(false);
      break;
    case kStatusScanProgress:
      if (auto* p = static_cast<const ScanProgress*>(record); p && ProgressPassesThrottle()) {
        title_.SetText(fw::FillFormat(PromptText(L"ScaingPlugin"), {p->text}));
        progress_.SetPos(p->percent < 1 ? 1 : p->percent);
      }
      break;
    case kStatusScanFailed:
      ShowPromptPicture(L"ScanFail");
      title_.SetText(PromptText(L"ScanFail"));
      IdleLook();
      break;
    case kStatusScanCancelled:
      ShowScanResult(true);
      break;
    case kStatusScanFinished:
      ShowScanResult(false);
      break;
    case kStatusExamination:
      statusPicture_.Show(false);
      ShowPromptPicture(L"ExaminScanPluginIng");
      title_.SetText(PromptText(L"ExaminScanPluginIng"));
      progress_.Show(false);
      LayoutTitleArea();
      list_.ClearAll();
      cleanButton_.Enable(true);
      trust_.Enable(true);
      cancel_.Show(false);
      scanButton_.SetText(fw::LoadText(IDS_RESCAN));
      scanButton_.Show(true);
      trusted_.clear();
      UpdateTrustedLink(true, false);
      reportLink_.Enable(false);
      reportLink_.RedrawNow();
      break;
    case kStatusCleanStarted:
      title_.SetText(PromptText(L"Cleaning"));
      statusPicture_.Show(false);
      progress_.SetPos(0);
      progress_.Show(true);
      LayoutTitleArea();
      BusyLook();
      UpdateTrustedLink(false, false);
      reportLink_.Enable(false);
      reportLink_.RedrawNow();
      EnableCheckRecommendedLink(false);
      break;
    case kStatusCleanProgress:
      if (auto* p = static_cast<const CleanProgress*>(record)) {
        title_.SetText(fw::FillFormat(PromptText(L"CleaningPlugin"), {p->text}));
        // The bar repaints itself for every position set, moved or not; it moves every tenth
        // plug-in of a job of a thousand, and at every one of a short job, whose reports come
        // unthrottled: its paints are paced.
        progressPaint_.SetPaced(true);
        if (progress_.GetPos() != p->percent) progress_.SetPos(p->percent);
      }
      break;
    case kStatusCleanFailed:
      ShowPromptPicture(L"CleanfinishWithAllFail");
      title_.SetText(PromptText(L"CleanfinishWithAllFail"));
      IdleLook();
      break;
    case kStatusCleanCancelled:
      ShowCleanCancelled();
      break;
    case kStatusCleanFinished:
      ShowCleanFinished();
      break;
    case kStatusTrusted:
      ShowTrusted(static_cast<const int*>(record));
      break;
    case kStatusUntrusted:
      ShowUntrusted(static_cast<const int*>(record));
      break;
    default:
      break;
  }
  // Every update, whatever its kind, replaces the pending repaint: the page is repainted once,
  // 500 ms after the last update.
  if (pendingRepaint_)
    pendingRepaint_->Postpone();
  else
    pendingRepaint_ = std::make_unique<CDelayUpdate>(Hwnd());
}

}  // namespace page
