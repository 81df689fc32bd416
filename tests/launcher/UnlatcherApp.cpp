/*
 * Runs the launcher as a separate process and operates it through window messages. Start fills the
 * process handle, the process id and the window that the other methods use, so it has to succeed
 * first. Close ends the process but keeps its handle, which the destructor or the next Start
 * releases. Messages that wait for an answer carry a time limit, so a hung launcher cannot block a
 * test for good.
 */
#include "tests/launcher/UnlatcherApp.h"

#include "resources/UnlatcherLayout.h"
#include "tests/launcher/TestFiles.h"

namespace unlatcher_test {

namespace {

constexpr DWORD kStartTimeoutMs = 60000;
constexpr DWORD kCloseTimeoutMs = 30000;
// A click runs the handler, which may wait up to a second for the script.
constexpr UINT kSendTimeoutMs = 30000;

// Carries the question into the EnumWindows callback and the answers back out.
struct WindowSearch {
  DWORD processId;
  std::string caption;
  HWND found = nullptr;
  int visible = 0;
};

BOOL CALLBACK MatchWindow(HWND hwnd, LPARAM param) {
  auto* search = reinterpret_cast<WindowSearch*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  // Returning TRUE goes on to the next window. The callback does so in every case, so visible
  // covers all top-level windows of the process.
  if (pid != search->processId) return TRUE;
  // Adds up over repeated passes with the same search, as in Start, so a count needs a fresh one.
  if (IsWindowVisible(hwnd)) ++search->visible;
  char caption[256] = {};
  GetWindowTextA(hwnd, caption, sizeof caption);
  // The first match is kept. GetWindowTextA answers in this process's ANSI code page, so the
  // Chinese title equals the bytes from Gbk where that page is 936.
  if (!search->found && search->caption == caption) search->found = hwnd;
  return TRUE;
}

}  // namespace

UnlatcherApp::~UnlatcherApp() {
  if (process_ && Running()) Close();
  if (process_) CloseHandle(process_);
}

// The folder becomes the launcher's working directory; the program itself is run from
// TEST_UNLATCHER_DIR. An instance started earlier is closed first.
bool UnlatcherApp::Start(const std::wstring& folder) {
  if (process_) {
    Close();
    CloseHandle(process_);
    process_ = nullptr;
  }
  std::wstring exe = std::wstring(TEST_UNLATCHER_DIR) + L"\\Unlatcher.exe";
  // Quoted because the path may contain spaces. It is a separate string because CreateProcessW may
  // write to its command line.
  std::wstring commandLine = L"\"" + exe + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                      &startup, &started))
    return false;
  CloseHandle(started.hThread);
  process_ = started.hProcess;
  processId_ = started.dwProcessId;

  WaitForInputIdle(process_, kStartTimeoutMs);
  WindowSearch search{processId_, Gbk(L"Orv文件解锁")};
  DWORD start = GetTickCount();
  // Running ends the wait early if the launcher exits. The second loop counts from the same start,
  // so both share one limit.
  while (!search.found && Running() && GetTickCount() - start < kStartTimeoutMs) {
    EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
    if (!search.found) Sleep(50);
  }
  // The window is found by its title as soon as it exists, before it has made its controls; it is
  // shown once they are all there.
  while (search.found && !IsWindowVisible(search.found) && Running() && GetTickCount() - start < kStartTimeoutMs)
    Sleep(50);
  // Stored even if the window never became visible, so that Close can still post to it.
  window_ = search.found;
  return window_ != nullptr && IsWindowVisible(window_);
}

bool UnlatcherApp::Running() const {
  // A wait of 0 ms only asks for the state: a timeout means that the process has not ended.
  return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT;
}

// Returns true only if the launcher ended by itself within the limit; one that had to be killed
// gives false and normally exit code 99.
bool UnlatcherApp::Close(DWORD* exitCode) {
  if (!process_) return false;
  if (window_) PostMessageW(window_, WM_CLOSE, 0, 0);
  bool closed = WaitForSingleObject(process_, kCloseTimeoutMs) == WAIT_OBJECT_0;
  if (!closed) {
    TerminateProcess(process_, 99);
    // TerminateProcess returns before the process is gone, so this wait comes before the exit code
    // is read.
    WaitForSingleObject(process_, kCloseTimeoutMs);
  }
  if (exitCode) GetExitCodeProcess(process_, exitCode);
  window_ = nullptr;
  return closed;
}

std::string UnlatcherApp::Text(int id) const {
  char buffer[4096] = {};
  DWORD_PTR copied = 0;
  // Windows carries WM_GETTEXT buffers between processes, so a local array works here. The size
  // includes the terminating null, leaving room for 4095 bytes of text.
  SendMessageTimeoutA(Control(id), WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer), SMTO_NORMAL,
                      kSendTimeoutMs, &copied);
  return std::string(buffer, copied);
}

std::wstring UnlatcherApp::WideText(int id) const {
  wchar_t buffer[4096] = {};
  DWORD_PTR copied = 0;
  // The wide form counts characters, not bytes, hence 4096 and not sizeof buffer.
  SendMessageTimeoutW(Control(id), WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(buffer), SMTO_NORMAL,
                      kSendTimeoutMs, &copied);
  return std::wstring(buffer, copied);
}

bool UnlatcherApp::SetPath(const std::string& bytes) const {
  DWORD_PTR result = 0;
  // True means that the control answered in time, not that it took the text.
  return SendMessageTimeoutA(Control(unlatcher::kPathEditId), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(bytes.c_str()),
                             SMTO_NORMAL, kSendTimeoutMs, &result) != 0;
}

bool UnlatcherApp::SetWidePath(const std::wstring& text) const {
  DWORD_PTR result = 0;
  return SendMessageTimeoutW(Control(unlatcher::kPathEditId), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()),
                             SMTO_NORMAL, kSendTimeoutMs, &result) != 0;
}

// Posts one message per UTF-16 unit and returns before they are handled, so a caller must wait for
// the effect. A character outside the basic plane takes two messages.
bool UnlatcherApp::PostChars(int id, UINT message, const std::wstring& text) const {
  for (wchar_t unit : text)
    if (!PostMessageW(Control(id), message, unit, 1)) return false;
  return true;
}

bool UnlatcherApp::Click(int id) const {
  DWORD_PTR result = 0;
  // BM_CLICK returns only after the button's handler has run, so its effects can be checked
  // straight after a successful call.
  return SendMessageTimeoutW(Control(id), BM_CLICK, 0, 0, SMTO_NORMAL, kSendTimeoutMs, &result) != 0;
}

int UnlatcherApp::VisibleTopLevelWindows() const {
  // The empty caption may match an untitled window, but only the count is used here.
  WindowSearch search{processId_, std::string()};
  EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
  return search.visible;
}

}  // namespace unlatcher_test
