#include "suite/host/MainWindow.h"

#include "suite/host/HostCommands.h"
#include "suite/host/HostLog.h"
#include "suite/host/resource.h"

#include "suite/host/Owners.h"

namespace {

static_assert(kHostCmdRestore == IDM_RESTORE, "the menu item is the host command");

constexpr int kStartButton = 2073;
constexpr UINT kExamineStartedMessage = 4029;
constexpr UINT kExamineFinishedMessage = 4030;

std::wstring Text(UINT id) {
  wchar_t buffer[512] = {};
  int n = LoadStringW(GetModuleHandleW(nullptr), id, buffer, 512);
  return std::wstring(buffer, n > 0 ? n : 0);
}

}  // namespace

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
                  CW_USEDEFAULT, options_.width, options_.height, nullptr, LoadMenuW(instance, MAKEINTRESOURCEW(IDM_MAIN)),
                  instance, this);
  return window_ != nullptr;
}

void MainWindow::Open(int showCommand) {
  bool shown = CreatePage();
  OnSize();
  if (pageWindow_) ShowWindow(pageWindow_, SW_SHOW);
  ShowWindow(window_, showCommand);
  UpdateWindow(window_);
  if (!shown) return;
  HostLog::Write(L"Activate");
  page_->Activate(0, 0);
  Schedule(kStartScan, options_.autoScanMs);
  Schedule(kExamineStart, options_.examineStartMs);
  Schedule(kExamineFinish, options_.examineFinishMs);
  Schedule(kClose, options_.closeAfterMs);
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
  problem_ = CreateWindowExW(0, L"STATIC", reason.c_str(), WS_CHILD | WS_VISIBLE | SS_CENTER, 0, 0, 0, 0, window_,
                             nullptr, GetModuleHandleW(nullptr), nullptr);
  SendMessageW(problem_, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
}

void MainWindow::Schedule(Timer id, int ms) {
  if (ms >= 0) SetTimer(window_, id, static_cast<UINT>(ms), nullptr);
}

LRESULT CALLBACK MainWindow::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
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

void MainWindow::OnSize() {
  RECT r{};
  GetClientRect(window_, &r);
  if (pageWindow_ && IsWindow(pageWindow_))
    SetWindowPos(pageWindow_, nullptr, 0, 0, r.right, r.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
  if (problem_) SetWindowPos(problem_, nullptr, 0, r.bottom / 2 - 10, r.right, 40, SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::OnClose() {
  if (page_) {
    int answer = page_->QueryClose();
    HostLog::Write(L"QueryClose " + std::to_wstring(answer));
    if (!answer) return;
  }
  ReleasePage();
  DestroyWindow(window_);
}

void MainWindow::OnDestroy() {
  for (UINT_PTR id : {kStartScan, kExamineStart, kExamineFinish, kClose}) KillTimer(window_, id);
  ReleasePage();
  PostQuitMessage(0);
}

void MainWindow::ReleasePage() {
  if (!page_) return;
  HostLog::Write(L"Detach");
  page_->Detach();
  HostLog::Write(L"Release");
  page_->Release();
  page_ = nullptr;
  pageWindow_ = nullptr;
}

void MainWindow::OnTimer(UINT_PTR id) {
  KillTimer(window_, id);
  switch (id) {
    case kStartScan:
      StartScan();
      break;
    case kExamineStart:
      Examine(L"ExaminScanPluginStart", kExamineStartedMessage);
      break;
    case kExamineFinish:
      Examine(L"ExaminScanPluginFinish", kExamineFinishedMessage);
      break;
    case kClose:
      PostMessageW(window_, WM_CLOSE, 0, 0);
      break;
  }
}

void MainWindow::OnCommand(int id) {
  switch (id) {
    case kHostCmdStartScan:
      StartScan();
      break;
    case kHostCmdExamineStart:
      Examine(L"ExaminScanPluginStart", kExamineStartedMessage);
      break;
    case kHostCmdExamineFinish:
      Examine(L"ExaminScanPluginFinish", kExamineFinishedMessage);
      break;
    case kHostCmdRestore:
      OpenRestore();
      break;
  }
}

// The restore program of the suite sits beside the host; it runs on its own, so the host does not wait.
void MainWindow::OpenRestore() {
  wchar_t exe[MAX_PATH] = {};
  DWORD n = GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::wstring path(exe, n < MAX_PATH ? n : 0);
  path = path.substr(0, path.find_last_of(L'\\') + 1) + L"Restore.exe";
  std::wstring command = L"\"" + path + L"\"";
  STARTUPINFOW startup{sizeof startup};
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(path.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started)) {
    HostLog::Write(L"Restore.exe not started: " + path);
    MessageBoxW(window_, (Text(IDS_RESTORE_MISSING) + path).c_str(), Text(IDS_TITLE).c_str(), MB_OK | MB_ICONWARNING);
    return;
  }
  OwnedFile process(started.hProcess), thread(started.hThread);
  HostLog::Write(L"Restore.exe started");
}

// What a click on the button does: the page hears BN_CLICKED from control 2073. (The start button is
// a picture button of the page's own, so the notification is sent rather than simulated with BM_CLICK.)
void MainWindow::StartScan() {
  if (!IsWindow(pageWindow_)) return;
  HWND button = GetDlgItem(pageWindow_, kStartButton);
  HostLog::Write(button ? L"Click 2073" : L"Click 2073 (no such control)");
  SendMessageW(pageWindow_, WM_COMMAND, MAKEWPARAM(kStartButton, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

void MainWindow::Examine(const wchar_t* command, UINT pageMessage) {
  if (!page_) return;
  int delivered = host_.Dispatch(command);
  HostLog::Write(std::wstring(L"Command ") + command + L" to " + std::to_wstring(delivered) + L" handler(s)");
  if (IsWindow(pageWindow_)) SendMessageW(pageWindow_, pageMessage, 0, 0);
}
