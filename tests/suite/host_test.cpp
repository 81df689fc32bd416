// The host program, run as a real process under Xvfb: what it says when there is no page, and how it
// drives a page module (a test module with the four exports that records what the host does to it).
#include <gtest/gtest.h>

#include "tests/suite/HostRun.h"

using namespace suitetest;

namespace {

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
  ExpectFillsClientArea(main, page);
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
  ExpectFillsClientArea(main, page);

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
