/*
 * Checks that the process runs with ANSI code page 936, that a thread starts and joins, and that a
 * window keeps Chinese text.
 */
#include <windows.h>
#include <gtest/gtest.h>
#include <thread>

TEST(Smoke, CodePageAndThreads) {
  EXPECT_EQ(GetACP(), 936u);
  int v = 0;
  std::thread t([&] { v = 1; });
  t.join();
  EXPECT_EQ(v, 1);
  HWND w = CreateWindowW(L"STATIC", L"中文", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  wchar_t buf[16] = {};
  GetWindowTextW(w, buf, 16);
  EXPECT_STREQ(buf, L"中文");
  DestroyWindow(w);
}
