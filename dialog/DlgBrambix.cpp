#include "dialog/DlgBrambix.h"

#include <shlwapi.h>

#include "dialog/PageControls.h"
#include "dialog/PageMessages.h"
#include "framework/Handles.h"
#include "framework/ModuleState.h"
#include "framework/Text.h"
#include "resources/resource.h"
#include "services/SuiteServices.h"
#include "sysutil/Version.h"
#include "uikit/XmlArchive.h"

namespace page {
namespace {

// Set by the first activation of any page in the process; never cleared.
bool g_engineStarted = false;

// The welcome view's bottom band, and the background of the link that sits on it.
constexpr COLORREF kBandColour = 0xFCFAF7;

constexpr DWORD kListExtendedStyles = LVS_EX_LABELTIP | LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES;  // 0x4024

}  // namespace

CDlgBrambix::CDlgBrambix(UIConfig& config)
    : CDialog(IDD_PAGE), config_(config), list_(&config) {}

CDlgBrambix::~CDlgBrambix() = default;

void CDlgBrambix::BindControls() {
  Bind(cancel_, IDC_PAGE_CANCEL);
  Bind(statusPicture_, IDC_PAGE_STATUS_PICTURE);
  Bind(checkRecommendedLink_, IDC_PAGE_CHECK_RECOMMENDED);
  Bind(reportLink_, IDC_PAGE_REPORT_LINK);
  Bind(rescueLink_, IDC_PAGE_RESCUE_LINK);
  Bind(trustedLink_, IDC_PAGE_TRUSTED_LINK);
  Bind(title_, IDC_PAGE_TITLE);
  Bind(progress_, IDC_PAGE_PROGRESS);
  list_.SubclassDlgItem(IDC_PAGE_LIST, Hwnd());
  Bind(trust_, IDC_PAGE_TRUST);
  Bind(scanButton_, IDC_PAGE_SCAN);
  Bind(cleanButton_, IDC_PAGE_CLEAN);
  Bind(tip_, IDC_PAGE_TIP);
}

bool CDlgBrambix::OnInitDialog() {
  handOver_.Attach(Hwnd(), kMsgRunOnPageThread, kHandOverTurnTimer);
  shellRestarter_ = std::make_unique<sysutil::ShellRestarter>();
  RegisterAnchors();
  InsertColumns();
  list_.SetExtendedStyle(kListExtendedStyles);
  list_.SetItemHeight(50);
  list_.SetOwner(&adapter_);
  checkRecommendedLink_.Show(false);

  if (ISkivra* kit = services::Kit()) {
    balloon_ = kit->CreateImage();
    std::wstring path;
    if (balloon_ && config_.GetPicturePath(L"BalloonSound", path)) balloon_->LoadFile(path.c_str(), 0);
  }
  if (HWND header = list_.GetHeader()) {
    header_.Subclass(header);
    header_.SetList(&list_);
    headerPaint_.Attach(header);
  }
  progressPaint_.Attach(progress_.Hwnd());
  UpdateStatus(kStatusReset);

  start_.ReplaceControl(GetDlgItem(IDC_PAGE_START));
  start_.LoadStatePicture(IDR_START_BUTTON_PNG, 3, 195, L"png");

  title_.SetText(fw::LoadText(IDS_WELCOME_TITLE));
  tip_.SetText(fw::LoadText(IDS_WELCOME_TIP));
  tip_.Enable(false);
  ShowResultsView(false);
  if (!sysutil::IsNotVersion52()) rescueLink_.Show(false);

  bool customisationLoaded = true;
  if (reportLink_.Hwnd()) ReadSuiteCustomisation(&customisationLoaded);
  return customisationLoaded;
}

void CDlgBrambix::RegisterAnchors() {
  ISkivra* kit = services::Kit();
  IKitLayout* layout = kit ? kit->GetLayout(Hwnd()) : nullptr;
  if (!layout) return;
  // Numbers the template lacks are registered all the same; the kit ignores them.
  static constexpr struct {
    int id, flags;
  } kAnchors[] = {{2012, 4}, {2013, 8}, {2015, 4}, {2014, 8}, {2003, 3}, {2004, 12}, {2032, 6},
                  {2033, 12}, {2002, 1}, {2021, 2}, {2005, 12}, {2006, 12}, {2007, 12}, {2008, 12}};
  for (const auto& a : kAnchors) layout->Anchor(a.id, a.flags);
}

void CDlgBrambix::InsertColumns() {
  // Column 2 is inserted while only column 0 exists, so the final order is name, company, rating,
  // advice, action.
  list_.InsertColumn(0, Text(L"SoftName"), LVCFMT_LEFT, 400);
  list_.InsertColumn(2, Text(L"Grade"), LVCFMT_LEFT, 100);
  list_.InsertColumn(1, Text(L"Companny"), LVCFMT_LEFT, 100);
  list_.InsertColumn(3, Text(L"CleanAdvice"), LVCFMT_LEFT, 100);
  list_.InsertColumn(4, fw::LoadText(IDS_ACTION_COLUMN), LVCFMT_LEFT, 50);
}

void CDlgBrambix::ReadSuiteCustomisation(bool* loaded) {
  wchar_t path[MAX_PATH] = {};
  std::wstring exe = services::HostExecutablePath();
  if (!::PathCombineW(path, exe.c_str(), L"..\\Config\\TessalyCustomize.xml")) {
    *loaded = false;
    return;
  }
  CXMLArchive archive(path, 0, L"version='1.0' encoding='utf-16'");
  *loaded = archive.IsLoaded();
  if (!*loaded) return;
  CXMLArchiveItemList items = archive.SelectItems(L"Root.TessalyCustomize/Safe/Item");
  for (int i = 0; i < items.GetCount(); ++i) {
    CXMLArchiveItem item = items.GetItem(i);
    std::wstring caption, action;
    if (!item.GetString(L"WndCaption", caption, L"") || caption != L"REPORT_VICIOUS_PLUGIN") continue;
    if (item.GetString(L"Action", action, L"") && ::lstrcmpiW(action.c_str(), L"Hide") == 0) {
      reportLink_.Show(false);
      break;
    }
  }
}

void CDlgBrambix::OnSize(UINT, int, int) {
  RECT r = ClientRect();
  if (!resultsViewShown_) {
    start_.Move((r.right - 210) / 2, (r.bottom - 80) / 2, 195, 60);
    start_.Show(true);
    tip_.SetPosition((r.right - 275) / 2, (r.bottom + 68) / 2);
    title_.Move(30, 13, 540, 18);
    title_.Show(true);
  }
  reportLink_.Move(r.right - 250, 13, 90, 18);
  trustedLink_.Move(r.right - 150, 13, 110, 18);
  trustedLink_.Show(true);
  // The list's own client width, not the page's: it excludes a shown vertical scroll bar, and the
  // list fits again by itself when that bar comes or goes.
  list_.FitFirstColumn();
}

HBRUSH CDlgBrambix::BandBrush() {
  if (!bandBrush_) bandBrush_.reset(::CreateSolidBrush(kBandColour));
  return bandBrush_.get();
}

bool CDlgBrambix::OnPaint() {
  if (resultsViewShown_) return false;
  fw::PaintDc paint(Hwnd());
  HDC dc = paint.get();
  RECT r = ClientRect();
  auto line = [dc](COLORREF colour, int x1, int y, int x2) {
    fw::Pen pen(::CreatePen(PS_SOLID, 1, colour));
    fw::SelectObjectScope use(dc, pen.get());
    ::MoveToEx(dc, x1, y, nullptr);
    ::LineTo(dc, x2, y);
  };
  line(0xD6D6D6, 0, 37, r.right);
  line(0xD8E9EC, 0, r.bottom - 39, r.right);
  RECT band{r.left, r.bottom - 38, r.right, r.bottom};
  ::FillRect(dc, &band, BandBrush());
  if (!untrustHappened_) {
    fw::Bitmap banner(static_cast<HBITMAP>(
        ::LoadImageW(fw::CurrentResourceModule(), MAKEINTRESOURCEW(IDB_WELCOME_EMBLEM), IMAGE_BITMAP, 0, 0, 0)));
    BITMAP info{};
    if (banner && ::GetObjectW(banner.get(), sizeof(info), &info)) {
      fw::MemoryDc source(::CreateCompatibleDC(dc));
      fw::SelectObjectScope use(source.get(), banner.get());
      ::BitBlt(dc, 8, 14, info.bmWidth, info.bmHeight, source.get(), 0, 0, SRCCOPY);
    }
  }
  return true;
}

void CDlgBrambix::OnShowWindow(bool shown, UINT) {
  // While a job runs the engine is walking its lists: the trusted list is read again at the next
  // showing after the job.
  if (!shown || !TrustAllowed()) return;
  adapter_.LoadTrusted(&trusted_);
  UpdateTrustedLink(false, true);
}

void CDlgBrambix::OnTimer(UINT_PTR id) {
  if (id == kScanWatchTimer) {
    WatchScanEnd();
    return;
  }
  if (id == kListRefreshTimer) {
    ReleaseListRedraw();
    return;
  }
  if (handOver_.OnTimer(id)) return;
  ::KillTimer(Hwnd(), kEngineStartTimer);
  adapter_.Init();
  adapter_.LoadTrusted(&trusted_);
  UpdateTrustedLink(false, true);
}

void CDlgBrambix::OnDestroy() {
  if (balloon_)
    if (ISkivra* kit = services::Kit()) kit->ReleaseImage(&balloon_);
  pendingRepaint_.reset();
  ShowInStatusPicture(nullptr);
  emptyingList_ = false;
  handOver_.Detach();
  adapter_.Stop(true);
}

void CDlgBrambix::FinishJobs() {
  // A scan's worker that waits for the list to be emptied could not end.
  EndEmptyingList();
  adapter_.WaitForWorkers();
  RestartShellIfClosed();
}

bool CDlgBrambix::OnCommand(int id, int code, HWND control) {
  switch (id) {
    case IDC_PAGE_START:
      OnStartButton();
      return true;
    case IDC_PAGE_SCAN:
      OnScanCommand();
      return true;
    case IDC_PAGE_CANCEL:
      OnCancelCommand();
      return true;
    case IDC_PAGE_CLEAN:
      OnCleanButton();
      return true;
    case IDC_PAGE_TRUST:
      OnTrustButton();
      return true;
    case IDC_PAGE_CHECK_RECOMMENDED:
      TickRecommended();
      return true;
    case IDC_PAGE_RESCUE_LINK:
      OpenRescueTool();
      return true;
    case IDC_PAGE_REPORT_LINK:
      ReportMalware();
      return true;
    case ID_PLUGIN_CLEAN:
      CleanSelectedPlugin();
      return true;
    case ID_PLUGIN_TRUST:
      TrustSelectedPlugin();
      return true;
    case IDC_PAGE_TRUSTED_LINK:
      OpenTrustedDialog();
      return true;
    case ID_PLUGIN_SEE_DETAIL:
      ShowDetails();
      return true;
    case ID_PLUGIN_SEE_REVIEWS:
      OpenReviews();
      return true;
    case ID_PLUGIN_SEARCH:
      SearchWeb();
      return true;
    case IDOK:
    case IDCANCEL:
      return true;  // the page never closes itself
    default:
      return CDialog::OnCommand(id, code, control);
  }
}

bool CDlgBrambix::OnNotify(NMHDR* header, LRESULT& result) {
  // The list keeps its own records: emptying it needs no notice per row, which would keep the
  // page from answering for seconds when thousands of rows go at a scan's start.
  if (header->idFrom == static_cast<UINT_PTR>(IDC_PAGE_LIST) && header->code == LVN_DELETEALLITEMS) {
    result = TRUE;
    return true;
  }
  return CDialog::OnNotify(header, result);
}

bool CDlgBrambix::OnMessage(UINT message, WPARAM w, LPARAM l, LRESULT& result) {
  switch (message) {
    case kMsgRowRightClick:
      result = OnRowRightClick(static_cast<int>(w));
      return true;
    case kMsgVoteLink:
      result = OnVoteLink(static_cast<int>(w));
      return true;
    case kMsgTrustLink:
      result = OnTrustLink(static_cast<int>(w));
      return true;
    case kMsgAddFoundPlugin:
      result = AddFoundPlugin(reinterpret_cast<const PluginItem*>(l));
      return true;
    case kMsgShowAll:
      result = ShowHeldBack();
      return true;
    case kMsgPluginUntrusted:
      result = OnPluginUntrusted(reinterpret_cast<const PluginItem*>(l));
      return true;
    case kMsgExaminationStarted:
      result = OnExaminationStarted();
      return true;
    case kMsgExaminationFinished:
      result = OnExaminationFinished();
      return true;
    case kMsgActivate:
      result = OnActivatePage();
      return true;
    case kMsgDeactivate:
      result = 0;
      return true;
    case kMsgMayToggleDetails:
      result = OnMayToggleDetails();
      return true;
    case kMsgRunOnPageThread:
      ServeHandOver(l);
      result = 0;
      return true;
    case kMsgEndStoppedJob:
      result = OnEndStoppedJob();
      return true;
    case kMsgEmptyListSlice:
      OnEmptyListSlice();
      result = 0;
      return true;
    case kMsgProgressShownAt:
      result = static_cast<LRESULT>(ProgressShownAt());
      return true;
    case WM_CTLCOLORSTATIC:
      // The rescue link fills its background with the colour its parent answers here; on the
      // welcome view it sits on the bottom band, not on the dialog's grey.
      if (resultsViewShown_ || reinterpret_cast<HWND>(l) != rescueLink_.Hwnd()) return false;
      ::SetBkColor(reinterpret_cast<HDC>(w), kBandColour);
      result = reinterpret_cast<LRESULT>(BandBrush());
      return true;
    case kMsgShowStatus:
      // The record is a pointer into this process: only the page's own thread may pass one.
      if (!::InSendMessage()) UpdateStatus(static_cast<int>(w), reinterpret_cast<const void*>(l));
      result = 0;
      return true;
    default:
      return CDialog::OnMessage(message, w, l, result);
  }
}

LRESULT CDlgBrambix::OnActivatePage() {
  if (g_engineStarted || adapter_.RunState() != kStateNew) return 0;
  ::SetTimer(Hwnd(), kEngineStartTimer, 10, nullptr);
  g_engineStarted = true;
  return 0;
}

LRESULT CDlgBrambix::OnExaminationStarted() {
  int s = adapter_.RunState();
  if (s != kStateScanning && s != kStateCleaning) return 0;
  if (stopPending_) return 0;
  cancelRequested_ = true;
  if (InHandOver()) {
    // A question of the job is up (its confirmation, the restart question) and the worker waits
    // for the answer: it can end only after this hand-over returns. The job is cancelled now and
    // ended by the posted kMsgEndStoppedJob.
    adapter_.Cancel();
    stopPending_ = true;
    examinationPending_ = true;
    stoppedState_ = s;
    return 0;
  }
  StopJob();
  EnterExamination(s);
  return 0;
}

void CDlgBrambix::EnterExamination(int stoppedState) {
  if (stoppedState == kStateCleaning) RestartShellIfClosed();
  adapter_.SetRunState(kStateHostExamination);
  UpdateStatus(kStatusExamination);
}

void CDlgBrambix::ServeHandOver(LPARAM task) {
  ++handOverDepth_;
  handOver_.RunTask(task);
  --handOverDepth_;
  if (handOverDepth_ == 0 && stopPending_ && ::IsWindow(Hwnd())) ::PostMessageW(Hwnd(), kMsgEndStoppedJob, 0, 0);
}

LRESULT CDlgBrambix::OnEndStoppedJob() {
  if (!stopPending_ || InHandOver()) return 0;
  adapter_.WaitForWorkers();
  stopPending_ = false;
  if (examinationPending_) {
    examinationPending_ = false;
    EnterExamination(stoppedState_);
  }
  return 0;
}

bool CDlgBrambix::JobStopped() const { return stopPending_ || !::IsWindow(Hwnd()); }

LRESULT CDlgBrambix::OnExaminationFinished() {
  examinationPending_ = false;  // a stopped job still pending only ends
  adapter_.SetRunState(kStateNew);
  UpdateStatus(kStatusReset);
  return 0;
}

LRESULT CDlgBrambix::OnMayToggleDetails() const {
  int s = adapter_.RunState();
  return (s == kStateScanning || s == kStateCleaning) ? 0 : 1;
}

LRESULT CDlgBrambix::OnPluginUntrusted(const PluginItem* item) {
  list_.CollapseAll();
  Send(kMsgAddFoundPlugin, 0, reinterpret_cast<LPARAM>(item));
  UpdateTrustedLink(false, true);
  return 1;
}

int CDlgBrambix::QueryExit() {
  std::wstring text;
  switch (adapter_.RunState()) {
    case kStateScanning:
      text = Text(L"PromptExitForScaningPlugin");
      break;
    case kStateCleaning:
      text = Text(L"PromptExitForCleaningPlugin");
      break;
    default:
      return 1;
  }
  return services::KitMessageBox(Hwnd(), text, WinCaption(L"MainDefault"), 1) == 1 ? 1 : 0;
}

bool CDlgBrambix::PreTranslateMessage(MSG* message) {
  // The page never closes itself on Enter or Escape and has no focus navigation.
  if (message->message == WM_KEYDOWN) {
    switch (message->wParam) {
      case VK_TAB:
      case VK_RETURN:
      case VK_ESCAPE:
      case VK_SPACE:
        return true;
    }
  }
  return CDialog::PreTranslateMessage(message);
}

}  // namespace page
