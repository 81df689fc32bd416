// The main window's menu commands (also accepted from outside as WM_COMMAND, HostCommands.h).
#include "suite/host/HostCommands.h"
#include "suite/host/HostLog.h"
#include "suite/host/HostTexts.h"
#include "suite/host/MainWindow.h"
#include "suite/host/Owners.h"
#include "suite/host/resource.h"

namespace {

static_assert(kHostCmdRestore == IDM_RESTORE && kHostCmdExit == IDM_EXIT && kHostCmdStartScan == IDM_START_SCAN &&
                  kHostCmdExamineStart == IDM_EXAMINE_START && kHostCmdExamineFinish == IDM_EXAMINE_FINISH &&
                  kHostCmdApplySkin == IDM_APPLY_SKIN && kHostCmdLanguageChs == IDM_LANGUAGE_CHS &&
                  kHostCmdLanguageEnu == IDM_LANGUAGE_ENU,
              "the menu items are the host commands");

constexpr int kStartButton = 2073;
constexpr UINT kExamineStartedMessage = 4029;
constexpr UINT kExamineFinishedMessage = 4030;

}  // namespace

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
    case kHostCmdApplySkin:
      ApplySkin();
      break;
    case kHostCmdRestore:
      OpenRestore();
      break;
    case kHostCmdLanguageChs:
      ChooseLanguage(Language::kChinese);
      break;
    case kHostCmdLanguageEnu:
      ChooseLanguage(Language::kEnglish);
      break;
    case kHostCmdExit:
      PostMessageW(window_, WM_CLOSE, 0, 0);
      break;
  }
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

void MainWindow::ApplySkin() {
  if (!page_) return;
  HostLog::Write(L"ApplySkin");
  page_->ApplySkin(0);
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
    ShowMessage(window_, Text(IDS_RESTORE_MISSING) + path, MB_ICONWARNING);
    return;
  }
  OwnedFile process(started.hProcess), thread(started.hThread);
  HostLog::Write(L"Restore.exe started");
}

// The page and the localisation module take their language once, at start: the choice is written
// for the next start, and the running page is left as it is.
void MainWindow::ChooseLanguage(Language language) {
  if (!WriteLanguage(languageFile_, language)) {
    HostLog::Write(L"Language not saved: " + languageFile_);
    ShowMessage(window_, Text(IDS_LANGUAGE_NOT_SAVED) + languageFile_, MB_ICONWARNING);
    return;
  }
  nextLanguage_ = language;
  HostLog::Write(std::wstring(L"Language ") + InfoOf(language).name);
  UpdateStatus();
  UpdateMenu();
  ShowMessage(window_, Text(IDS_LANGUAGE_CHANGED) + Text(language == Language::kEnglish ? IDS_LANGUAGE_ENU
                                                                                         : IDS_LANGUAGE_CHS),
              MB_ICONINFORMATION);
}
