// The page as a host sees it: loaded by its four exports, created in a window of ours, activated,
// scanned, asked whether it may close, detached and released.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "contracts/PageEntry.h"
#include "tests/page/PageHarness.h"

namespace {

using pagetest::Page;
using pagetest::PumpUntil;
using pagetest::TestHost;
using pagetest::TextOf;

// The suite's sample data file, which the engine reads when it is named (else it scans the machine).
class SampleData : public ::testing::Environment {
 public:
  void SetUp() override {
    ::SetEnvironmentVariableW(L"SORVANE_DATA", (pagetest::ExeFolder() + L"\\sorvane\\plugins.txt").c_str());
  }
};
const auto* const kSampleData = ::testing::AddGlobalTestEnvironment(new SampleData);

HWND MakeParent() {
  return ::CreateWindowExW(0, L"STATIC", L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                           900, 640, nullptr, nullptr, nullptr, nullptr);
}

int ChildCount(HWND parent) {
  int n = 0;
  for (HWND c = ::GetWindow(parent, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) ++n;
  return n;
}

TEST(Page, ExportsAreFoundAndIsSupportedAnswersOne) {
  ASSERT_NE(Page().module, nullptr);
  ASSERT_NE(Page().create, nullptr);
  ASSERT_NE(Page().filter, nullptr);
  ASSERT_NE(Page().idle, nullptr);
  EXPECT_EQ(Page().isSupported(), 1);
}

TEST(Page, NullHostOrNoParentGivesNoPageAndNoWindow) {
  HWND parent = MakeParent();
  EXPECT_EQ(Page().create(parent, nullptr), nullptr);
  EXPECT_EQ(ChildCount(parent), 0);
  TestHost host;
  EXPECT_EQ(Page().create(nullptr, &host), nullptr);
  ::DestroyWindow(parent);
}

TEST(Page, WelcomeViewScanAndRelease) {
  HWND parent = MakeParent();
  TestHost host;
  IPageEntry* entry = Page().create(parent, &host);
  ASSERT_NE(entry, nullptr);
  HWND page = entry->GetWindow();
  ASSERT_TRUE(::IsWindow(page));
  EXPECT_EQ(::GetParent(page), parent);
  ASSERT_EQ(host.subscribed.size(), 2u);
  EXPECT_EQ(host.subscribed[0], L"ExaminScanPluginStart");
  EXPECT_EQ(host.subscribed[1], L"ExaminScanPluginFinish");

  RECT client;
  ::GetClientRect(parent, &client);
  ::MoveWindow(page, 0, 0, client.right, client.bottom, TRUE);
  ::ShowWindow(page, SW_SHOW);
  ASSERT_TRUE(pagetest::ActivateAndWaitForEngine(entry, page));
  EXPECT_EQ(entry->Activate(0, 0), 1);

  // The welcome view: start button and tip, no list.
  HWND start = ::GetDlgItem(page, 2073);
  HWND list = ::GetDlgItem(page, 2003);
  HWND scan = ::GetDlgItem(page, 2007);
  HWND title = ::GetDlgItem(page, 2001);
  ASSERT_TRUE(start && list && scan && title);
  EXPECT_TRUE(::IsWindowVisible(start));
  EXPECT_FALSE(::IsWindowVisible(list));
  EXPECT_EQ(TextOf(title), L"清理插件可以给浏览器和系统瘦身，提高电脑和浏览器速度。");
  EXPECT_EQ(TextOf(::GetDlgItem(page, 2074)), L"小提示：点击“开始扫描”找出系统中的差评插件");
  EXPECT_EQ(entry->QueryClose(), 1);

  // Keys the page swallows.
  for (WPARAM key : {VK_TAB, VK_RETURN, VK_ESCAPE, VK_SPACE}) {
    MSG m{list, WM_KEYDOWN, key, 0};
    EXPECT_EQ(Page().filter(&m), 1) << key;
  }
  // Other keys go to the dialog's own keyboard handling; non-keyboard messages are left to the host.
  MSG move{list, WM_MOUSEMOVE, 0, 0};
  EXPECT_EQ(Page().filter(&move), 0);

  // Start: results view, scan runs to its end.
  ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(2073, BN_CLICKED), reinterpret_cast<LPARAM>(start));
  EXPECT_FALSE(::IsWindowVisible(start));
  EXPECT_TRUE(::IsWindowVisible(list));
  bool ended = PumpUntil([&] { return ::IsWindowVisible(scan) && TextOf(scan) == L"重新扫描"; }, pagetest::kPatienceMs);
  EXPECT_TRUE(ended);
  EXPECT_GT(ListView_GetItemCount(list), 0);
  EXPECT_EQ(entry->QueryClose(), 1);

  // The host's examination while idle changes nothing.
  ::SendMessageW(page, 4029, 0, 0);
  EXPECT_EQ(TextOf(scan), L"重新扫描");

  EXPECT_EQ(entry->Detach(), 1);
  ASSERT_EQ(host.unsubscribed.size(), 2u);
  EXPECT_EQ(host.handlers[0]->OnCommand(L"ExaminScanPluginStart", 0, 0), 0);
  entry->Release();
  EXPECT_FALSE(::IsWindow(page));
  ::DestroyWindow(parent);
}

// The welcome view's bottom link sits on the band below the view: the page answers its colour
// request with the band's colour, and every other static's with the dialog's own.
TEST(Page, BottomLinkTakesTheBandColour) {
  HWND parent = MakeParent();
  TestHost host;
  IPageEntry* entry = Page().create(parent, &host);
  ASSERT_NE(entry, nullptr);
  HWND page = entry->GetWindow();
  HWND rescue = ::GetDlgItem(page, 2014);
  HWND title = ::GetDlgItem(page, 2001);
  ASSERT_TRUE(rescue && title);
  HDC dc = ::CreateCompatibleDC(nullptr);
  auto answer = [&](HWND control) {
    return reinterpret_cast<HBRUSH>(
        ::SendMessageW(page, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control)));
  };
  const HBRUSH brush = answer(rescue);
  LOGBRUSH look{};
  ASSERT_EQ(::GetObjectW(brush, sizeof(look), &look), static_cast<int>(sizeof(look)));
  EXPECT_EQ(look.lbColor, 0xFCFAF7u);
  EXPECT_EQ(::GetBkColor(dc), 0xFCFAF7u);
  EXPECT_NE(answer(title), brush);
  ::DeleteDC(dc);
  entry->Release();
  ::DestroyWindow(parent);
}

TEST(Page, ReleaseWhileScanningWaitsAndLeavesNothing) {
  HWND parent = MakeParent();
  TestHost host;
  IPageEntry* entry = Page().create(parent, &host);
  ASSERT_NE(entry, nullptr);
  HWND page = entry->GetWindow();
  ::ShowWindow(page, SW_SHOW);
  // The engine starts once per process: an earlier test of this program may have started it.
  entry->Activate(0, 0);
  PumpUntil(nullptr, 300);
  ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(2073, BN_CLICKED), 0);
  PumpUntil(nullptr, 30);
  entry->Release();
  EXPECT_FALSE(::IsWindow(page));
  PumpUntil(nullptr, 300);
  ::DestroyWindow(parent);
}

}  // namespace
