// Closing the browser: the processes that own "IEFrame" windows (stand-ins started here) are ended,
// nothing else, and never this process.
#include <windows.h>

#include <gtest/gtest.h>

#include "sysutil/Browsers.h"
#include "tests/sysutil/Processes.h"

namespace {

class BrowsersTest : public ::testing::Test {
 protected:
  void TearDown() override { testproc::EndAll(children_); }

  // Waits for the helper's window, because a process without one yet can't be found by window
  // class. The returned reference outlives later calls, since push_back on a deque doesn't move
  // existing elements. EXPECT is used because ASSERT needs a function returning void.
  testproc::Child& StartHelper(const wchar_t* path, const wchar_t* windowClass) {
    children_.push_back(testproc::Start(testproc::TestDirectory() + path));
    testproc::Child& child = children_.back();
    EXPECT_NE(testproc::WaitForWindow(windowClass, child.id), nullptr);
    return child;
  }

  std::deque<testproc::Child> children_;
};

}  // namespace

TEST_F(BrowsersTest, CloseBrowsersEndsEveryBrowserProcessAndNothingElse) {
  ASSERT_FALSE(sysutil::IsBrowserOpen()) << "a browser window is open before the test";
  testproc::Child& first = StartHelper(L"\\sysutil-helpers\\iebrowser.exe", L"IEFrame");
  testproc::Child& second = StartHelper(L"\\sysutil-helpers\\iebrowser.exe", L"IEFrame");
  testproc::Child& shell = StartHelper(L"\\sysutil-shell\\explorer.exe", L"Progman");
  EXPECT_TRUE(sysutil::IsBrowserOpen());

  sysutil::CloseBrowsers();

  for (const testproc::Child* browser : {&first, &second}) {
    ASSERT_TRUE(testproc::HasEnded(*browser)) << "browser " << browser->id << " still runs";
    // Code 1 shows who ended the browser: EndAll would have left 99.
    EXPECT_EQ(testproc::ExitCodeOf(*browser), 1u);
  }
  // Gives the shell 200 ms to end, so that a termination still in progress would be noticed.
  EXPECT_FALSE(testproc::HasEnded(shell, 200));
  EXPECT_FALSE(sysutil::IsBrowserOpen());
}

TEST_F(BrowsersTest, ABrowserWindowOfThisProcessIsLeftAlone) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"IEFrame";
  RegisterClassW(&wc);
  fw::Window own(CreateWindowExW(0, L"IEFrame", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 wc.hInstance, nullptr));
  ASSERT_TRUE(own);
  EXPECT_TRUE(sysutil::IsBrowserOpen());
  sysutil::CloseBrowsers();
  // Reaching this line already shows that the call didn't end the process that owns the window.
  EXPECT_TRUE(IsWindow(own.get()));
  // The window has to go before its class, as UnregisterClassW fails while a window of the class
  // exists.
  own.reset();
  UnregisterClassW(L"IEFrame", wc.hInstance);
  EXPECT_FALSE(sysutil::IsBrowserOpen());
}
