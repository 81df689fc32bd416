// The scan flow: start and scan commands, cancel, the scan callbacks and adding found plug-ins.
#include "dialog/DlgBrambix.h"
#include "dialog/PageControls.h"
#include "resources/resource.h"
#include "dialog/PageMessages.h"
#include "engine/EngineProperty.h"
#include "framework/Text.h"
#include "services/SuiteServices.h"

namespace page {

bool CDlgBrambix::RunOnPageThread(const std::function<void()>& task) { return handOver_.Run(task); }

void CDlgBrambix::OnStartButton() {
  resultsViewShown_ = 1;
  ShowResultsView(true);
  OnScanCommand();
}

void CDlgBrambix::OnScanCommand() {
  if (adapter_.IsBusy()) return;
  if (adapter_.RunState() == kStateHostExamination) {
    services::KitMessageBox(Hwnd(), PromptText(L"ExaminScanPluginIng"), GetText(), 0);
    return;
  }
  UpdateStatus(kStatusScanStarted);
  scanCount_ = ScanCounters{};
  foundTrusted_.clear();
  heldBack_.clear();
  list_.SetShowAllVisible(true);
  scanFinishedSeen_ = false;
  cancelRequested_ = false;
  if (FAILED(adapter_.StartScan(this)))
    UpdateStatus(kStatusScanFailed);
  else
    ::SetTimer(Hwnd(), kScanWatchTimer, kScanWatchMilliseconds, nullptr);
}

void CDlgBrambix::OnCancelCommand() {
  int s = adapter_.RunState();
  if (s == kStateScanning || s == kStateCleaning) cancelRequested_ = true;
  StopJob();
  if (s == kStateScanning)
    UpdateStatus(kStatusScanCancelled);
  else if (s == kStateCleaning) {
    RestartShellIfClosed();
    UpdateStatus(kStatusCleanCancelled);
  }
}

// A scan whose thread ended without OnFinished, and that nobody stopped, failed (the detection
// engine is missing or refused): say so, so that the page is usable again instead of showing
// "scanning" for ever. OnFinished's hand-over sets its flag before it marks the scan ended, so the
// flags are final when the state changes.
void CDlgBrambix::WatchScanEnd() {
  // Without a facade (a later page of the process, whose engine is never started) the scan thread
  // ends at once and leaves the state as it was: the scan has ended all the same.
  if (adapter_.RunState() == kStateScanning && !adapter_.Facade()) adapter_.SetRunState(kStateScanEnded);
  if (adapter_.RunState() == kStateScanning) return;
  ::KillTimer(Hwnd(), kScanWatchTimer);
  if (scanFinishedSeen_ || cancelRequested_ || adapter_.RunState() != kStateScanEnded) return;
  UpdateStatus(kStatusScanFailed);
}

void CDlgBrambix::OnProgress(const ScanProgress* progress) {
  RunOnPageThread([&] { UpdateStatus(kStatusScanProgress, progress); });
}

void CDlgBrambix::OnItem(const PluginItem* item) {
  if (!item) return;
  RunOnPageThread([&] { ScanItemOnPageThread(*item); });
}

void CDlgBrambix::ScanItemOnPageThread(const PluginItem& item) {
  if (item.category & kCategoryTrustedBit) {
    foundTrusted_.push_back(item);
    ++scanCount_.trusted;
  } else {
    if (item.category & kCategoryBadBit)
      ++scanCount_.bad;
    else
      ++scanCount_.other;
    // Already on the page's thread: the row is made here rather than through a second message.
    HoldListRedraw();
    AddFoundPlugin(&item);
  }
  ++scanCount_.found;
}

namespace {

// Rows deleted at one turn of the page's queue: a few milliseconds of the list view's work.
constexpr int kRowsPerEmptyingSlice = 500;

}  // namespace

void CDlgBrambix::BeginEmptyingList() {
  if (list_.GetItemCount() <= kRowsPerEmptyingSlice || !Post(kMsgEmptyListSlice)) {
    EmptyListNow();
    return;
  }
  emptyingList_ = true;
  handOver_.Hold();
}

void CDlgBrambix::OnEmptyListSlice() {
  if (!emptyingList_) return;
  HoldListRedraw();
  list_.DeleteLastRows(kRowsPerEmptyingSlice);
  if (list_.GetItemCount() > kRowsPerEmptyingSlice && Post(kMsgEmptyListSlice)) return;
  EndEmptyingList();
}

void CDlgBrambix::EndEmptyingList() {
  if (!emptyingList_) return;
  emptyingList_ = false;
  EmptyListNow();
  handOver_.Release();
}

void CDlgBrambix::StopJob() {
  // The stop waits for the scan's worker, which waits for the list's emptying to end.
  EndEmptyingList();
  adapter_.Stop(false);
}

void CDlgBrambix::EmptyListNow() {
  // Emptied before the action column goes: a column change of a full list costs the list view
  // time in proportion to its rows.
  list_.ClearAll();
  list_.SetColumnWidth(4, 0);
  list_.SetColumnTitle(4, L"");
}

void CDlgBrambix::HoldListRedraw() {
  // A stream of finds leaves the page's thread no time for timers, so the refresh pace is also
  // kept here.
  if (listHeld_ && ::GetTickCount() - listHeldAt_ >= kListRefreshMilliseconds) ReleaseListRedraw();
  StartListHold();
}

void CDlgBrambix::StartListHold() {
  if (listHeld_) return;
  list_.SetRedraw(false);
  // The list view's redraw does not cover its header, whose check-all square follows the ticks: it
  // would be repainted at every look at the page's queue, up to a hundred times a second.
  headerPaint_.SetPaced(true);
  listHeld_ = true;
  listHeldAt_ = ::GetTickCount();
  ::SetTimer(Hwnd(), kListRefreshTimer, kListRefreshMilliseconds, nullptr);
}

void CDlgBrambix::ReleaseListRedraw() {
  if (!listHeld_) return;
  listHeld_ = false;
  ::KillTimer(Hwnd(), kListRefreshTimer);
  list_.SetRedraw(true);
  headerPaint_.SetPaced(false);
  // Painted now: a paint that came while the redraw was off left the list blank, and the next find
  // may hold it again before a queued paint would be served.
  list_.RedrawNow();
}

void CDlgBrambix::OnFinished(const ScanSummary*) {
  RunOnPageThread([&] {
    scanFinishedSeen_ = true;
    adapter_.MarkEnded();
    UpdateStatus(kStatusScanFinished);
  });
}

LRESULT CDlgBrambix::AddFoundPlugin(const PluginItem* item) {
  if (!item || !item->entry) return 1;
  const PluginItem& r = *item;
  const float sortKey = -static_cast<float>(r.cleanAdvice);
  int row = -1;
  bool ticked = false;
  if (r.category & kCategoryBadBit) {
    if (list_.SetBadGroupHeader(L"") == -1) return 1;
    row = list_.AddBadPlugin(r.entry, sortKey, r.company, 1, L"");
    ticked = true;
  } else {
    const int id = engine::LegacyIdOf(r.entry);
    const unsigned legacyId = static_cast<unsigned>(id);
    if (r.cleanAdvice == kAdviceKeep) {
      list_.SetKeepGroupHeader(L"");
      if (list_.IsShowAllVisible()) {
        heldBack_.push_back(r);
        list_.UpdateGroupCount(kGroupKeep, +1);
        return 1;
      }
      if (list_.SetKeepGroupHeader(L"安全项") == -1) return 1;
      row = list_.AddKeepPlugin(r.entry, sortKey, r.company, 1, L"", id);
    } else if (legacyId >= 70000 && r.cleanAdvice == kAdviceCleanNow) {
      // Unrated but advised for removal: shown and counted with the bad-rated plug-ins.
      if (list_.SetBadGroupHeader(L"") == -1) return 1;
      row = list_.AddBadPlugin(r.entry, sortKey, r.company, 1, L"", id);
      ticked = true;
      --scanCount_.other;
      ++scanCount_.bad;
    } else {
      if (list_.SetCleanableGroupHeader(L"") == -1) return 1;
      row = list_.AddCleanablePlugin(r.entry, sortKey, r.company, 1, L"", id);
    }
  }
  if (row == -1) return 1;
  SetRowTexts(row, r);
  list_.SetCheck(row, ticked);
  return 1;
}

void CDlgBrambix::SetRowTexts(int row, const PluginItem& item) {
  list_.SetItemText(row, 0, item.title);
  list_.SetItemText(row, 2, fw::FormatText(IDS_SCORE, static_cast<double>(item.score)));
  list_.SetItemText(row, 1, item.company);
  list_.SetItemText(row, 3, Text(engine::AdviceTextKey(item.cleanAdvice)));
  list_.SetItemText(row, 4, fw::LoadText(IDS_TRUST_ACTION));
}

LRESULT CDlgBrambix::ShowHeldBack() {
  for (const PluginItem& r : heldBack_) {
    int row = list_.AddKeepPlugin(r.entry, -static_cast<float>(r.cleanAdvice), r.company, 0, L"");
    if (row == -1) break;
    SetRowTexts(row, r);
  }
  return 0;
}

}  // namespace page
