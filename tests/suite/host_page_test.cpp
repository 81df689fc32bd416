// The host program with the real page module and the stand-in suite: the page is created, shown over
// the client area, activated, scans the engine's plug-ins when its start button is pressed, and goes
// away cleanly when the window closes.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include "tests/suite/HostRun.h"

using namespace suitetest;

namespace {

// Three plug-ins of two types for the engine to read: one rated -70, one cleanable and one marked
// as trusted. The test below requires at least two rows in the list.
constexpr char kData[] = R"([Type]
PluginTypeName=浏览器工具栏
[Plugin]
Key=bad
Title=测试差评工具条
CleanType=5
LegacyScore=-70
LegacyID=1001
Company=测试公司|Test
Registries=HKLM\SOFTWARE\Microsoft\Internet Explorer\Toolbar\{00000000-0000-0000-0000-000000000001}
[Plugin]
Key=cleanable
Title=测试可清理助手
CleanType=2
LegacyScore=40
LegacyID=1002
[Type]
PluginTypeName=开机启动项
[Plugin]
Key=trusted
Title=测试已信任项
CleanType=2
LegacyID=1003
Trusted=1
)";

// Polls every 50 ms because the text changes in another process. The text is checked at least once
// even with ms 0, and the unsigned difference stays right when the tick count wraps.
bool WaitForText(HWND control, const std::wstring& text, DWORD ms = kBound) {
  DWORD start = GetTickCount();
  do {
    if (WindowText(control) == text) return true;
    Sleep(50);
  } while (GetTickCount() - start < ms);
  return false;
}

TEST(HostWithRealPage, ScansWhenStartedAndClosesCleanly) {
  TempDir dir;
  std::wstring data = dir / L"plugins.txt";
  std::wstring hostLog = dir / L"host.log";
  ASSERT_TRUE(WriteUtf8(data, kData));
  // Both variables must be set before the host starts, since a process takes its environment at
  // creation. They are declared before the host, so they outlast it.
  ScopedEnv engineData(L"SORVANE_DATA", data.c_str());
  ScopedEnv commonState(L"ORVCOMMON_DIR", dir.path().c_str());

  HostRun host(L"/autoscan /log=\"" + hostLog + L"\" /settings=\"" + (dir / L"Tessaly.ini") + L"\"");
  HWND main = host.Window();
  ASSERT_TRUE(main);
  // Pressing the start button is logged as this line; waiting for it first means that the page
  // exists when it is looked up below.
  ASSERT_TRUE(WaitForLine(hostLog, L"Click 2073"));
  HWND page = FindWindowExW(main, nullptr, L"#32770", nullptr);
  ASSERT_TRUE(page) << "the page dialog is a child of the main window";
  EXPECT_TRUE(IsWindowVisible(page));
  ExpectFillsClientArea(main, page);

  HWND scan = GetDlgItem(page, 2007);
  HWND list = GetDlgItem(page, 2003);
  ASSERT_TRUE(scan && list);
  // The button's new text marks the end of the scan, so the rows and the engine's log are read
  // only after this wait.
  EXPECT_TRUE(WaitForText(scan, L"重新扫描")) << "the scan ends";
  EXPECT_GE(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 2) << "the bad-rated and the cleanable plug-in are listed";
  // The engine's log lies beside its data file, as plugins.txt.log. Calling rfind with position 0
  // tests for a prefix, so later lines may vary.
  std::wstring engineLog = FromUtf8(ReadBytes(data + L".log"));
  EXPECT_EQ(engineLog.rfind(L"Initialise\r\nSetOption 88\r\n", 0), 0u) << ToUtf8(engineLog);

  SetWindowPos(main, nullptr, 0, 0, 900, 640, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  ExpectFillsClientArea(main, page);

  PostMessageW(main, WM_CLOSE, 0, 0);
  // Starting from 1 makes the check for 0 fail if no exit code is stored.
  DWORD code = 1;
  ASSERT_TRUE(host.Exited(kBound, &code));
  EXPECT_EQ(code, 0u);
  ExpectInOrder(Lines(hostLog), {L"Subscribe ExaminScanPluginStart", L"Subscribe ExaminScanPluginFinish",
                                 L"Page created", L"Activate", L"Click 2073", L"QueryClose 1", L"Detach",
                                 L"Unsubscribe ExaminScanPluginStart", L"Unsubscribe ExaminScanPluginFinish",
                                 L"Release", L"Exit"});
}

}  // namespace
