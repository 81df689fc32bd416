// The host program, run as a real process under Xvfb: what it says when there is no page, and how it
// drives a page module (a test module with the four exports that records what the host does to it).
#include <gtest/gtest.h>

#include "suite/host/HostCommands.h"
#include "tests/suite/SuiteTestUtil.h"

using namespace suitetest;

namespace {

constexpr DWORD kBound = 15000;

std::wstring HostExe() { return std::wstring(TEST_SUITE_DIR) + L"\\Tessaly.exe"; }
std::wstring FakePage() { return std::wstring(TEST_BINARY_DIR) + L"\\tests\\bin\\fakepage\\Brambix.dll"; }

std::wstring WindowText(HWND w) {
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

  // The visible main window of this run, waited for up to `ms`.
  HWND Window(DWORD ms = kBound) {
    DWORD start = GetTickCount();
    do {
      Search search{pi_.dwProcessId, nullptr};
      EnumWindows(&MatchWindow, reinterpret_cast<LPARAM>(&search));
      if (search.found) return search.found;
      Sleep(50);
    } while (GetTickCount() - start < ms);
    return nullptr;
  }
  bool Exited(DWORD ms, DWORD* code = nullptr) {
    if (WaitForSingleObject(pi_.hProcess, ms) != WAIT_OBJECT_0) return false;
    if (code) GetExitCodeProcess(pi_.hProcess, code);
    return true;
  }

 private:
  struct Search {
    DWORD pid;
    HWND found;
  };
  static BOOL CALLBACK MatchWindow(HWND w, LPARAM p) {
    auto* s = reinterpret_cast<Search*>(p);
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    wchar_t cls[64] = {};
    GetClassNameW(w, cls, 64);
    if (pid == s->pid && wcscmp(cls, kHostWindowClass) == 0 && IsWindowVisible(w)) {
      s->found = w;
      return FALSE;
    }
    return TRUE;
  }

  bool started_ = false;
  PROCESS_INFORMATION pi_{};
};

// Waits until the file holds `line` as one of its lines; returns all lines.
std::vector<std::wstring> Lines(const std::wstring& path) {
  std::vector<std::wstring> lines;
  std::wstring text = FromUtf8(ReadBytes(path));
  size_t start = 0;
  for (size_t end; (end = text.find(L"\r\n", start)) != std::wstring::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

bool WaitForLine(const std::wstring& path, const std::wstring& line, DWORD ms = kBound) {
  DWORD start = GetTickCount();
  do {
    for (const auto& l : Lines(path))
      if (l == line) return true;
    Sleep(30);
  } while (GetTickCount() - start < ms);
  return false;
}

// Each expected line appears after the one before it.
void ExpectInOrder(const std::vector<std::wstring>& lines, const std::vector<std::wstring>& expected) {
  size_t at = 0;
  for (const auto& e : expected) {
    while (at < lines.size() && lines[at] != e) ++at;
    EXPECT_LT(at, lines.size()) << "missing or out of order: " << ToUtf8(e);
    if (at == lines.size()) return;
    ++at;
  }
}

std::wstring ProblemText(HWND main) {
  HWND child = FindWindowExW(main, nullptr, L"Static", nullptr);
  return child ? WindowText(child) : L"<no text>";
}

const std::wstring kNoPageTitle = L"Tessaly 安全套件 - 没有可显示的页面";

TEST(Host, SaysSoWhenThereIsNoPage) {
  TempDir dir;
  std::wstring missing = dir / L"Brambix\\Brambix.dll";
  struct Case {
    const char* what;
    std::wstring module;
    const wchar_t* env;
    std::wstring expected;
  } cases[] = {
      {"module missing", missing, nullptr, L"找不到页面模块：" + missing},
      {"export missing", std::wstring(TEST_SUITE_DIR) + L"\\Kelpra.dll", nullptr,
       L"页面模块缺少导出函数：CreateBrambixPageEntry"},
      {"creation fails", FakePage(), L"FAKEPAGE_CREATE_FAILS", L"页面模块未能创建页面。"},
      {"not supported", FakePage(), L"FAKEPAGE_UNSUPPORTED", L"页面模块不支持当前系统。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<ScopedEnv> env;
    if (c.env) env = std::make_unique<ScopedEnv>(c.env, L"1");
    HostRun host(L"/module=\"" + c.module + L"\"");
    HWND main = host.Window();
    ASSERT_TRUE(main);
    EXPECT_EQ(WindowText(main), kNoPageTitle);
    EXPECT_EQ(ProblemText(main), c.expected);
    PostMessageW(main, WM_CLOSE, 0, 0);
    DWORD code = 1;
    EXPECT_TRUE(host.Exited(kBound, &code));
    EXPECT_EQ(code, 0u);
  }
}

class HostWithPage : public testing::Test {
 protected:
  std::vector<std::wstring> PageLog() { return Lines(pageLog); }
  std::vector<std::wstring> HostLog() { return Lines(hostLog); }
  std::wstring Args(const std::wstring& more = L"") {
    return L"/module=\"" + FakePage() + L"\" /log=\"" + hostLog + L"\" " + more;
  }
  static void ExpectPageFills(HWND main, HWND page) {
    RECT client{}, rect{};
    GetClientRect(main, &client);
    GetWindowRect(page, &rect);
    MapWindowPoints(nullptr, main, reinterpret_cast<POINT*>(&rect), 2);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.right, client.right);
    EXPECT_EQ(rect.bottom, client.bottom);
    EXPECT_GT(client.right, 100);
  }

  TempDir dir;
  std::wstring pageLog = dir / L"page.log";
  std::wstring hostLog = dir / L"host.log";
  ScopedEnv logEnv{L"FAKEPAGE_LOG", pageLog.c_str()};
};

TEST_F(HostWithPage, ShowsDrivesAndClosesThePage) {
  ScopedEnv refuse(L"FAKEPAGE_REFUSE_CLOSE", L"1");
  HostRun host(Args());
  HWND main = host.Window();
  ASSERT_TRUE(main);
  EXPECT_EQ(WindowText(main), L"Tessaly 安全套件");
  HWND page = FindWindowExW(main, nullptr, L"FakeBrambixPage", nullptr);
  ASSERT_TRUE(page);
  EXPECT_TRUE(IsWindowVisible(page));
  ExpectPageFills(main, page);
  ASSERT_TRUE(WaitForLine(pageLog, L"ProcessDllIdle")) << "idle time reaches the page";
  ExpectInOrder(PageLog(), {L"CreateBrambixPageEntry parent=1", L"Activate visible=1", L"Message 4031"});

  // Every message passes the page's filter first; one it consumes is not dispatched.
  PostMessageW(page, WM_USER + 6, 0, 0);
  PostMessageW(page, WM_USER + 5, 0, 0);
  ASSERT_TRUE(WaitForLine(pageLog, L"Message 1029"));
  ExpectInOrder(PageLog(), {L"FilterDllMsg", L"Filter 1030", L"Filter 1029", L"Message 1029"});
  for (const auto& l : PageLog()) EXPECT_NE(l, L"Message 1030") << "a consumed message was dispatched";

  SetWindowPos(main, nullptr, 0, 0, 640, 480, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT client{};
  GetClientRect(main, &client);
  EXPECT_TRUE(WaitForLine(pageLog, L"Size " + std::to_wstring(client.right) + L"x" + std::to_wstring(client.bottom)));
  ExpectPageFills(main, page);

  SendMessageW(main, WM_COMMAND, kHostCmdStartScan, 0);
  SendMessageW(main, WM_COMMAND, kHostCmdExamineStart, 0);
  SendMessageW(main, WM_COMMAND, kHostCmdExamineFinish, 0);
  ExpectInOrder(PageLog(), {L"Command 2073 from control", L"OnCommand ExaminScanPluginStart 0 0", L"Message 4029",
                            L"OnCommand ExaminScanPluginFinish 0 0", L"Message 4030"});

  // The page refuses the first close: the window stays.
  PostMessageW(main, WM_CLOSE, 0, 0);
  ASSERT_TRUE(WaitForLine(pageLog, L"QueryClose 0"));
  EXPECT_FALSE(host.Exited(300));
  EXPECT_TRUE(IsWindowVisible(main));
  PostMessageW(main, WM_CLOSE, 0, 0);
  DWORD code = 1;
  ASSERT_TRUE(host.Exited(kBound, &code));
  EXPECT_EQ(code, 0u);
  ExpectInOrder(PageLog(), {L"QueryClose 0", L"QueryClose 1", L"Detach", L"Release"});
  ExpectInOrder(HostLog(), {L"Subscribe ExaminScanPluginStart", L"Subscribe ExaminScanPluginFinish",
                            L"Page created", L"Activate", L"Click 2073",
                            L"Command ExaminScanPluginStart to 1 handler(s)",
                            L"QueryClose 0", L"QueryClose 1", L"Detach", L"Unsubscribe ExaminScanPluginStart",
                            L"Unsubscribe ExaminScanPluginFinish", L"Release", L"Exit"});
}

TEST_F(HostWithPage, CommandLineSchedulesTheScanTheExaminationAndTheClose) {
  HostRun host(Args(L"/autoscan=0 /examine-start=150 /examine-finish=300 /close-after=600"));
  DWORD code = 1;
  ASSERT_TRUE(host.Exited(kBound, &code));
  EXPECT_EQ(code, 0u);
  ExpectInOrder(PageLog(), {L"Activate visible=1", L"Command 2073 from control", L"OnCommand ExaminScanPluginStart 0 0",
                            L"Message 4029", L"OnCommand ExaminScanPluginFinish 0 0", L"Message 4030",
                            L"QueryClose 1", L"Detach", L"Release"});
}

}  // namespace
