#pragma once
// The page: a child dialog inside the host's window with a welcome view (one large start button)
// and a results view (status line, grouped plug-in list, links and buttons). It drives the engine
// adapter and is itself the scan and clean callback object. Split by concern:
//   DlgBrambix.cpp      window events, layout, lazy engine start, host examination, exit question
//   ScanFlow.cpp        scan commands, scan callbacks, adding found plug-ins
//   StatusDisplay.cpp   UpdateStatus and the title area, links and views it sets
//   CleanFlow.cpp       the clean commands, the questions before a clean, starting the job
//   CleanCallbacks.cpp  the clean callback slots
//   PluginCommands.cpp  the context menu, row links, trust, reviews, web search and the page links
#include <functional>
#include <memory>
#include <vector>

#include "dialog/PageControls.h"
#include "dialog/TimerRegistry.h"
#include "engine/IBrambix.h"
#include "engine/ModuleBrambix.h"
#include "framework/Controls.h"
#include "framework/Dialog.h"
#include "framework/HandOver.h"
#include "lists/ListCtrlEx2.h"
#include "lists/SkinHeaderCtrl.h"
#include "sysutil/ShellRestarter.h"
#include "uikit/BitmapButton.h"
#include "uikit/PaintPacer.h"
#include "uikit/UIConfig.h"

struct IKitImage;

namespace page {

// Status kinds of UpdateStatus.
enum StatusKind : int {
  kStatusReset = 0,
  kStatusScanStarted = 1,
  kStatusScanProgress = 2,
  kStatusScanFailed = 3,
  kStatusScanCancelled = 4,
  kStatusScanFinished = 5,
  kStatusExamination = 6,
  kStatusResetAlias = 7,
  kStatusCleanStarted = 8,
  kStatusCleanProgress = 9,
  kStatusCleanFailed = 10,
  kStatusCleanCancelled = 11,
  kStatusCleanFinished = 12,
  kStatusTrusted = 13,
  kStatusUntrusted = 14,
};

class CDlgBrambix : public fw::CDialog, public IBrambixScanCallback, public IBrambixCleanCallback {
 public:
  explicit CDlgBrambix(UIConfig& config);
  ~CDlgBrambix() override;

  // 1 when the page may be left now, 0 when the user chose to stay.
  int QueryExit();
  // After the window is gone: waits, dispatching messages, for a worker that is still running
  // after the final stop, then starts the shell again if the job had ended it.
  void FinishJobs();
  // A worker waits in a hand-over that this thread is serving now: waiting for that worker here
  // would never return.
  bool InHandOver() const { return handOverDepth_ > 0; }

  // Status display.
  void UpdateStatus(int kind, const void* record = nullptr);
  void UpdateTrustedLink(bool plain, bool enabled);
  void LayoutTitleArea();
  void ShowResultsView(bool show);
  void EnableCheckRecommendedLink(bool enable);
  void SetRichTitle(const std::wstring& text);

  // Read by tests and the page entry.
  int PageState() const { return adapter_.RunState(); }
  CListCtrlEx2& List() { return list_; }
  CModuleBrambix& Adapter() { return adapter_; }
  const std::vector<PluginItem>& TrustedList() const { return trusted_; }
  const std::vector<PluginItem>& FoundTrusted() const { return foundTrusted_; }
  const std::vector<PluginItem>& HeldBack() const { return heldBack_; }
  struct ScanCounters {
    int found = 0, bad = 0, trusted = 0, other = 0;
  };
  const ScanCounters& ScanCount() const { return scanCount_; }
  struct CleanCounters {
    int processed = 0, succeeded = 0, failed = 0, restartNeeded = 0, shellClosed = 0;
  };
  const CleanCounters& CleanCount() const { return clean_; }

  // IBrambixScanCallback (scan thread).
  void OnProgress(const ScanProgress* progress) override;
  void OnItem(const PluginItem* item) override;
  void OnFinished(const ScanSummary* summary) override;
  // IBrambixCleanCallback (clean worker).
  void OnProgress(const CleanProgress* progress) override;
  void OnResult(const CleanResult* result) override;
  void OnFinished(const CleanSummary* summary, int batch) override;
  void OnTrusted(const CleanResult* result) override;
  int Confirm(IAntiPluginEntry* entry) override;
  void OnTrustedDone(IAntiPluginEntry* entry) override;

 protected:
  void BindControls() override;
  bool OnInitDialog() override;
  bool OnCommand(int id, int code, HWND control) override;
  bool OnNotify(NMHDR* header, LRESULT& result) override;
  void OnTimer(UINT_PTR id) override;
  void OnSize(UINT type, int cx, int cy) override;
  bool OnPaint() override;
  void OnShowWindow(bool shown, UINT status) override;
  void OnDestroy() override;
  bool OnMessage(UINT message, WPARAM w, LPARAM l, LRESULT& result) override;
  bool PreTranslateMessage(MSG* message) override;

 private:
  // Window events.
  void RegisterAnchors();
  void InsertColumns();
  void ReadSuiteCustomisation(bool* loaded);
  LRESULT OnActivatePage();
  LRESULT OnExaminationStarted();
  void EnterExamination(int stoppedState);
  void ServeHandOver(LPARAM task);
  LRESULT OnEndStoppedJob();
  // The running job was stopped (or the page is gone): what its worker asks for now is refused.
  bool JobStopped() const;
  LRESULT OnExaminationFinished();
  LRESULT OnMayToggleDetails() const;
  LRESULT OnPluginUntrusted(const PluginItem* item);
  // A scan thread that ended without OnFinished and unstopped: the scan failed.
  void WatchScanEnd();

  // Scan flow.
  void OnStartButton();
  void OnScanCommand();
  void OnCancelCommand();
  LRESULT AddFoundPlugin(const PluginItem* item);
  LRESULT ShowHeldBack();
  void SetRowTexts(int row, const PluginItem& item);
  void ScanItemOnPageThread(const PluginItem& item);
  // Under Wine every change of a list whose redraw is on costs several window-server round trips
  // (invalidating the row, laying out the header), so while a scan adds rows the list's redraw is
  // held off and the list is repainted as a whole at the refresh pace and when the scan's status
  // changes.
  void HoldListRedraw();
  void StartListHold();
  void ReleaseListRedraw();
  void SetActionColumn(int width, const std::wstring& title);
  // A scan's start empties the list and hides the action column; a long list goes in slices, one
  // at each turn of the page's queue, and the scan's callbacks wait until it is empty. Any other
  // status, a job's wait and the page's end empty at once what is left.
  void BeginEmptyingList();
  void OnEmptyListSlice();
  void EndEmptyingList();
  void EmptyListNow();
  // Stops the running job and waits for its worker (not the page's final stop).
  void StopJob();
  // Clean flow (CleanFlow.cpp).
  void ShowNonAdministratorNotice();
  void OnCleanButton();
  void CleanSelectedPlugin();
  void StartCleaning(const EntryList& given, int batch);
  bool PrepareCleanList(const EntryList& given);
  void RestartShellIfClosed();

  // Plug-in commands and links (PluginCommands.cpp).
  bool IsPluginRow(int row, ListRowRecord* record) const;
  LRESULT OnRowRightClick(int row);
  LRESULT OnTrustLink(int row);
  LRESULT OnVoteLink(int row);
  void ShowDetails();
  void OpenTrustedDialog();
  int TrustRow(int row);
  void TrustSelectedPlugin();
  // Trusting changes the engine's trust list, which a running scan or clean reads.
  bool TrustAllowed() const;
  void OnTrustButton();
  void TickRecommended();
  void OpenReviews();
  void SearchWeb();
  void OpenRescueTool();
  void ReportMalware();

  // Shows the engine's confirmation for one plug-in; the dialog's answer.
  int AskConfirmation(IAntiPluginEntry* entry);
  // Runs `task` on the page's thread and returns when it is done; nothing when the window is gone.
  bool RunOnPageThread(const std::function<void()>& task);

  // Status display helpers.
  std::wstring Text(const wchar_t* key) const;
  std::wstring PromptText(const wchar_t* key) const;
  std::wstring WinCaption(const wchar_t* key) const;
  void ShowPromptPicture(const wchar_t* key);
  // Puts `picture` (or none) into the status picture and frees the one it replaces when that is
  // not ours.
  void ShowInStatusPicture(HBITMAP picture);
  HBRUSH BandBrush();
  void BusyLook();
  void IdleLook();
  void ResetToStart();
  void ShowScanResult(bool cancelled);
  void ShowCleanCancelled();
  void ShowCleanFinished();
  void ShowTrusted(const int* number);
  void ShowUntrusted(const int* number);
  bool ProgressPassesThrottle();
  static DWORD ProgressShownAt();
  void RecordUsageCount();
  void DisableCleanAndTrustWhenEmpty();

  UIConfig& config_;
  fw::CButton cancel_;
  fw::CStatic statusPicture_;
  fw::CWnd checkRecommendedLink_;
  fw::CWnd reportLink_;
  fw::CWnd rescueLink_;
  fw::CWnd trustedLink_;
  fw::CStatic title_;
  fw::CStatic tip_;
  fw::CProgressCtrl progress_;
  CListCtrlEx2 list_;
  CSkinHeaderCtrl header_;
  // While a clean reports, the bar is painted at the pace of a scan's reports; while the list's
  // redraw is held, its header (whose check-all square follows the ticks) is held with it.
  PaintPacer progressPaint_{kProgressPaintMilliseconds};
  PaintPacer headerPaint_{PaintPacer::kHeld};
  fw::CButton trust_;
  fw::CButton scanButton_;
  fw::CButton cleanButton_;
  CBitmapButtonEx start_;
  int resultsViewShown_ = 0;
  int untrustHappened_ = 0;
  std::vector<PluginItem> heldBack_;
  std::vector<PluginItem> trusted_;
  EntryList cleanList_;
  std::vector<PluginItem> foundTrusted_;
  ScanCounters scanCount_;
  CleanCounters clean_;
  std::unique_ptr<sysutil::ShellRestarter> shellRestarter_;
  PluginItem selected_;
  std::unique_ptr<CDelayUpdate> pendingRepaint_;
  // Declared before the adapter, whose destruction waits for workers that may still hand over.
  fw::HandOver handOver_;
  CModuleBrambix adapter_;
  IKitImage* balloon_ = nullptr;
  fw::Bitmap statusBitmap_;  // the prompt picture the status picture shows now
  fw::Brush bandBrush_;      // made when the welcome view first needs it
  bool scanFinishedSeen_ = false;
  bool cancelRequested_ = false;
  bool listHeld_ = false;  // the list's redraw is off until the next refresh
  bool emptyingList_ = false;  // slices of the list are being deleted before a scan's callbacks
  DWORD listHeldAt_ = 0;
  int handOverDepth_ = 0;
  // A job stopped from inside a hand-over, ended by kMsgEndStoppedJob; the examination it was
  // stopped for, and the state it was stopped in.
  bool stopPending_ = false;
  bool examinationPending_ = false;
  int stoppedState_ = kStateNew;
};

}  // namespace page
