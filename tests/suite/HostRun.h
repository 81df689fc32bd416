#pragma once
// One run of the host program as a real process, and reading the line records it and its page write.
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "suite/host/HostCommands.h"
#include "tests/suite/SuiteTestUtil.h"

namespace suitetest {

constexpr DWORD kBound = 60000;

inline std::wstring HostExe() { return std::wstring(TEST_SUITE_DIR) + L"\\Tessaly.exe"; }
inline std::wstring FakePage() { return std::wstring(TEST_BINARY_DIR) + L"\\tests\\bin\\fakepage\\Brambix.dll"; }

inline std::wstring WindowText(HWND w) {
  wchar_t text[1024] = {};
  GetWindowTextW(w, text, 1024);
  return text;
}

// One run of Tessaly.exe. A run that a test did not end is closed, and ended only if it will not close.
class HostRun {
 public:
  explicit HostRun(const std::wstring& args) {
    std::wstring line = L"\"" + HostExe() + L"\" " + args;
    STARTUPINFOW si{sizeof si};
    started_ = CreateProcessW(HostExe().c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi_);
    EXPECT_TRUE(started_) << "cannot start the host";
  }
  ~HostRun() {
    if (!started_) return;
    if (WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT) {
      if (HWND w = Window(0)) PostMessageW(w, WM_CLOSE, 0, 0);
      if (WaitForSingleObject(pi_.hProcess, 5000) == WAIT_TIMEOUT) TerminateProcess(pi_.hProcess, 99);
    }
    CloseHandle(pi_.hThread);
    CloseHandle(pi_.hProcess);
  }
  HostRun(const HostRun&) = delete;
  HostRun& operator=(const HostRun&) = delete;

  // The visible main window of this run (or its visible top-level window of another class), waited
  // for up to `ms`.
  HWND Window(DWORD ms = kBound, const wchar_t* cls = kHostWindowClass) {
    DWORD start = GetTickCount();
    do {
      Search search{pi_.dwProcessId, cls, nullptr};
      EnumWindows(&MatchWindow, reinterpret_cast<LPARAM>(&search));
      if (search.found) return search.found;
      Sleep(50);
    } while (GetTickCount() - start < ms);
    return nullptr;
  }
  DWORD pid() const { return pi_.dwProcessId; }
  bool Exited(DWORD ms, DWORD* code = nullptr) {
    if (WaitForSingleObject(pi_.hProcess, ms) != WAIT_OBJECT_0) return false;
    if (code) GetExitCodeProcess(pi_.hProcess, code);
    return true;
  }

 private:
  struct Search {
    DWORD pid;
    const wchar_t* cls;
    HWND found;
  };
  static BOOL CALLBACK MatchWindow(HWND w, LPARAM p) {
    auto* s = reinterpret_cast<Search*>(p);
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    wchar_t cls[64] = {};
    GetClassNameW(w, cls, 64);
    if (pid == s->pid && wcscmp(cls, s->cls) == 0 && IsWindowVisible(w)) {
      s->found = w;
      return FALSE;
    }
    return TRUE;
  }

  bool started_ = false;
  PROCESS_INFORMATION pi_{};
};

// Waits until the file holds `line` as one of its lines; returns all lines.
inline std::vector<std::wstring> Lines(const std::wstring& path) {
  std::vector<std::wstring> lines;
  std::wstring text = FromUtf8(ReadBytes(path));
  size_t start = 0;
  for (size_t end; (end = text.find(L"\r\n", start)) != std::wstring::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

inline bool WaitForLine(const std::wstring& path, const std::wstring& line, DWORD ms = kBound) {
  DWORD start = GetTickCount();
  do {
    for (const auto& l : Lines(path))
      if (l == line) return true;
    Sleep(30);
  } while (GetTickCount() - start < ms);
  return false;
}

// Each expected line appears after the one before it.
inline void ExpectInOrder(const std::vector<std::wstring>& lines, const std::vector<std::wstring>& expected) {
  size_t at = 0;
  for (const auto& e : expected) {
    while (at < lines.size() && lines[at] != e) ++at;
    EXPECT_LT(at, lines.size()) << "missing or out of order: " << ToUtf8(e);
    if (at == lines.size()) return;
    ++at;
  }
}

inline HWND StatusBarOf(HWND main) { return FindWindowExW(main, nullptr, L"msctls_statusbar32", nullptr); }

// The child covers the whole client area of its parent above the status bar.
inline void ExpectFillsClientArea(HWND main, HWND page) {
  RECT client{}, rect{}, bar{};
  GetClientRect(main, &client);
  HWND status = StatusBarOf(main);
  ASSERT_TRUE(status) << "the main window has a status bar";
  GetWindowRect(status, &bar);
  MapWindowPoints(nullptr, main, reinterpret_cast<POINT*>(&bar), 2);
  EXPECT_EQ(bar.bottom, client.bottom) << "the status bar is at the bottom";
  GetWindowRect(page, &rect);
  MapWindowPoints(nullptr, main, reinterpret_cast<POINT*>(&rect), 2);
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.top, 0);
  EXPECT_EQ(rect.right, client.right);
  EXPECT_EQ(rect.bottom, bar.top);
  EXPECT_GT(client.right, 100);
}

// One part of the host's status bar. The text is fetched into memory of the host's process, since
// a status bar's messages are not carried across processes.
inline std::wstring StatusText(HWND main, int part) {
  HWND bar = StatusBarOf(main);
  DWORD pid = 0;
  GetWindowThreadProcessId(bar, &pid);
  HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
  if (!bar || !process) return L"<no status bar>";
  constexpr SIZE_T kSize = 2048 * sizeof(wchar_t);
  void* remote = VirtualAllocEx(process, nullptr, kSize, MEM_COMMIT, PAGE_READWRITE);
  std::wstring text = L"<no text>";
  wchar_t local[2048] = {};
  SIZE_T read = 0;
  if (remote && LOWORD(SendMessageW(bar, SB_GETTEXTLENGTHW, part, 0)) < 2048) {
    SendMessageW(bar, SB_GETTEXTW, part, reinterpret_cast<LPARAM>(remote));
    if (ReadProcessMemory(process, remote, local, kSize - sizeof(wchar_t), &read)) text = local;
  }
  if (remote) VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  CloseHandle(process);
  return text;
}

// The text of a message box (its static text control).
inline std::wstring MessageText(HWND box) {
  for (HWND child = nullptr; (child = FindWindowExW(box, child, L"Static", nullptr));) {
    std::wstring text = WindowText(child);
    if (!text.empty()) return text;
  }
  return L"<no text>";
}

}  // namespace suitetest
