/*
 * Runs the host's frame window and the life of the one page inside it. The constructor picks the
 * text language, Create makes the frame and its status bar, and Open loads the page, shows the
 * window and arms the timers, so they must run in that order. Proc then routes messages to
 * OnMessage; timers and menu items both end in OnCommand. CreatePage sets page_ and pageWindow_
 * and ReleasePage clears them together. When CreatePage fails, the frame stays open with a reason
 * text instead.
 */
#include "suite/host/MainWindow.h"

#include "suite/host/HostCommands.h"
#include "suite/host/HostLog.h"
#include "suite/host/HostTexts.h"
#include "suite/host/Placement.h"
#include "suite/host/resource.h"

// languageFile_ feeds language_, which feeds nextLanguage_, so the class must declare them in this
// order. The text language is set here because Create already fetches the title and menu.
MainWindow::MainWindow(const HostOptions& options, PageModule& module)
    : options_(options),
      module_(module),
      languageFile_(LanguageFileFor(options.modulePath)),
      language_(ReadLanguage(languageFile_)),
      nextLanguage_(language_) {
  SetTextLanguage(ResourceLanguage(language_));
}

bool MainWindow::Create(HINSTANCE instance) {
  WNDCLASSEXW wc{sizeof wc};
  wc.lpfnWndProc = Proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = kHostWindowClass;
  wc.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  if (!RegisterClassExW(&wc)) return false;
  // The page is a child with clip-children: the frame must clip it as well, or it paints over it.
  CreateWindowExW(0, kHostWindowClass, Text(IDS_TITLE).c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT,
                  CW_USEDEFAULT, options_.width, options_.height, nullptr, LoadMainMenu(), instance, this);
  if (!window_) return false;
  status_.Create(window_);
  return true;
}

void MainWindow::Open(int showCommand) {
  // The status bar and menu read page_, and OnSize places the page or the reason text, so all
  // three wait for CreatePage's outcome.
  bool shown = CreatePage();
  UpdateStatus();
  UpdateMenu();
  OnSize();
  if (pageWindow_) ShowWindow(pageWindow_, SW_SHOW);
  ShowWithPlacement(showCommand);
  if (!shown) return;
  HostLog::Write(L"Activate");
  page_->Activate(0, 0);
  Schedule(kStartScan, options_.autoScanMs);
  Schedule(kExamineStart, options_.examineStartMs);
  Schedule(kExamineFinish, options_.examineFinishMs);
  Schedule(kClose, options_.closeAfterMs);
}

// A size asked for on the command line wins over the one kept from the last run.
void MainWindow::ShowWithPlacement(int showCommand) {
  bool maximized = false;
  // Only a kept maximized state replaces the caller's showCommand; with a size given,
  // RestorePlacement is not even called.
  if (!options_.sizeGiven && RestorePlacement(window_, options_.settingsPath, &maximized) && maximized)
    showCommand = SW_SHOWMAXIMIZED;
  ShowWindow(window_, showCommand);
  UpdateWindow(window_);
}

bool MainWindow::CreatePage() {
  std::wstring missing;
  switch (module_.Load(options_.modulePath, &missing)) {
    case PageModule::Status::kMissing:
      ShowProblem(Text(IDS_MODULE_MISSING) + options_.modulePath);
      return false;
    case PageModule::Status::kExportMissing:
      ShowProblem(Text(IDS_EXPORT_MISSING) + missing);
      return false;
    case PageModule::Status::kLoaded:
      break;
  }
  if (!module_.IsSupported()) {
    ShowProblem(Text(IDS_NOT_SUPPORTED));
    return false;
  }
  page_ = module_.CreatePage(window_, &host_);
  pageWindow_ = page_ ? page_->GetWindow() : nullptr;
  // A page object without a live window counts as a failure as well; ReleasePage copes with both
  // cases, since it returns at once on a null page_.
  if (!page_ || !IsWindow(pageWindow_)) {
    ReleasePage();
    ShowProblem(Text(IDS_CREATE_FAILED));
    return false;
  }
  HostLog::Write(L"Page created");
  return true;
}

void MainWindow::ShowProblem(const std::wstring& reason) {
  HostLog::Write(L"No page: " + reason);
  SetWindowTextW(window_, (Text(IDS_TITLE) + L" - " + Text(IDS_NO_PAGE)).c_str());
  // Created with no size: OnSize, which Open calls after this, stretches it over the width.
  problem_ = CreateWindowExW(0, L"STATIC", reason.c_str(), WS_CHILD | WS_VISIBLE | SS_CENTER, 0, 0, 0, 0, window_,
                             nullptr, GetModuleHandleW(nullptr), nullptr);
  SendMessageW(problem_, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
}

void MainWindow::UpdateStatus() {
  status_.Set(StatusBar::kPage, Text(page_ ? IDS_PAGE_LOADED : IDS_PAGE_NONE));
  const std::wstring& path = options_.modulePath;
  status_.Set(StatusBar::kFolder, Text(IDS_MODULE_FOLDER) + path.substr(0, path.find_last_of(L"\\/")));
  auto name = [](Language l) {
    return Text(l == Language::kEnglish ? IDS_LANGUAGE_ENU : l == Language::kChinese ? IDS_LANGUAGE_CHS
                                                                                     : IDS_LANGUAGE_SYSTEM);
  };
  std::wstring language = Text(IDS_LANGUAGE) + name(language_);
  if (nextLanguage_ != language_) language += L" (" + Text(IDS_NEXT_START) + name(nextLanguage_) + L")";
  status_.Set(StatusBar::kLanguage, language);
}

void MainWindow::UpdateMenu() {
  HMENU menu = GetMenu(window_);
  UINT pageItems = page_ ? MF_ENABLED : MF_GRAYED;
  for (int id : {kHostCmdStartScan, kHostCmdExamineStart, kHostCmdExamineFinish, kHostCmdApplySkin})
    EnableMenuItem(menu, id, MF_BYCOMMAND | pageItems);
  int checked = nextLanguage_ == Language::kEnglish ? kHostCmdLanguageEnu
                : nextLanguage_ == Language::kChinese ? kHostCmdLanguageChs
                                                      : 0;
  CheckMenuRadioItem(menu, kHostCmdLanguageChs, kHostCmdLanguageEnu, checked, MF_BYCOMMAND);
  if (!checked) CheckMenuItem(menu, kHostCmdLanguageChs, MF_BYCOMMAND | MF_UNCHECKED);
}

void MainWindow::Schedule(Timer id, int ms) {
  // A negative delay means no timer, while 0 still sets one.
  if (ms >= 0) SetTimer(window_, id, static_cast<UINT>(ms), nullptr);
}

LRESULT CALLBACK MainWindow::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    // CreateWindowExW has not returned yet, but OnMessage and its helpers already need window_ for
    // the messages that follow during creation.
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Messages that arrive before WM_NCCREATE, such as WM_GETMINMAXINFO, find no object and take the
  // default path.
  return self ? self->OnMessage(message, wParam, lParam) : DefWindowProcW(window, message, wParam, lParam);
}

LRESULT MainWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      OnSize();
      return 0;
    case WM_CLOSE:
      OnClose();
      return 0;
    case WM_DESTROY:
      OnDestroy();
      return 0;
    case WM_TIMER:
      OnTimer(wParam);
      return 0;
    case WM_COMMAND:
      OnCommand(LOWORD(wParam));
      return 0;
    case WM_CTLCOLORSTATIC:
      // The reason text sits on the window's own background.
      SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOW));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    case WM_NCDESTROY:
      SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
      window_ = nullptr;
      break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

// The page fills the client area above the status bar.
void MainWindow::OnSize() {
  RECT r{};
  GetClientRect(window_, &r);
  int bottom = r.bottom - status_.Layout();
  // A client area 10 high with a bar of 22 would give -12.
  if (bottom < 0) bottom = 0;
  if (pageWindow_ && IsWindow(pageWindow_))
    SetWindowPos(pageWindow_, nullptr, 0, 0, r.right, bottom, SWP_NOZORDER | SWP_NOACTIVATE);
  if (problem_) SetWindowPos(problem_, nullptr, 0, bottom / 2 - 10, r.right, 40, SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::OnClose() {
  if (page_) {
    int answer = page_->QueryClose();
    HostLog::Write(L"QueryClose " + std::to_wstring(answer));
    if (!answer) return;
  }
  // The page goes first, while its window still exists, because DestroyWindow would take the child
  // window down with the frame.
  ReleasePage();
  DestroyWindow(window_);
}

// Also reached when the window is destroyed without OnClose. Windows sends WM_DESTROY to the
// parent before its children, so the page can still be detached while its window exists; after
// OnClose, ReleasePage finds nothing left to do. PostQuitMessage ends the message loop.
void MainWindow::OnDestroy() {
  for (UINT_PTR id : {kStartScan, kExamineStart, kExamineFinish, kClose}) KillTimer(window_, id);
  SavePlacement(window_, options_.settingsPath);
  ReleasePage();
  PostQuitMessage(0);
}

void MainWindow::ReleasePage() {
  if (!page_) return;
  HostLog::Write(L"Detach");
  page_->Detach();
  HostLog::Write(L"Release");
  page_->Release();
  // Clearing both pointers makes a second call return at once and keeps the other methods from
  // using the released page.
  page_ = nullptr;
  pageWindow_ = nullptr;
}

void MainWindow::OnTimer(UINT_PTR id) {
  // Windows timers repeat, so each is stopped to fire once. Doing it first matters if the command
  // pumps messages, which would let the timer fire again meanwhile.
  KillTimer(window_, id);
  switch (id) {
    case kStartScan:
      OnCommand(kHostCmdStartScan);
      break;
    case kExamineStart:
      OnCommand(kHostCmdExamineStart);
      break;
    case kExamineFinish:
      OnCommand(kHostCmdExamineFinish);
      break;
    case kClose:
      OnCommand(kHostCmdExit);
      break;
  }
}
