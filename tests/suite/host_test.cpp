// The host program, run as a real process under Xvfb: what it says when there is no page, and how it
// drives a page module (a test module with the four exports that records what the host does to it).
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "tests/suite/HostRun.h"

using namespace suitetest;

namespace {

// The message is the text of the first static control directly under the main window. The
// substitute text makes a missing control show up as a readable mismatch instead of a null handle.
std::wstring ProblemText(HWND main) {
  HWND child = FindWindowExW(main, nullptr, L"Static", nullptr);
  return child ? WindowText(child) : L"<no text>";
}

const std::wstring kNoPageTitle = L"Tessaly 安全套件 - 没有可显示的页面";

TEST(Host, SaysSoWhenThereIsNoPage) {
  TempDir dir;
  std::wstring missing = dir / L"Brambix\\Brambix.dll";
  // One way to end up without a page. A null env means that the module path alone causes the
  // problem; otherwise the named variable is set to 1 and makes the fake page fail.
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
    // Held by pointer because only some cases need a variable. It is declared before the host, so
    // each pass ends the host object first and then restores the variable, and the next case
    // starts without it.
    std::unique_ptr<ScopedEnv> env;
    if (c.env) env = std::make_unique<ScopedEnv>(c.env, L"1");
    HostRun host(L"/module=\"" + c.module + L"\" /settings=\"" + (dir / L"Tessaly.ini") + L"\"");
    HWND main = host.Window();
    ASSERT_TRUE(main);
    EXPECT_EQ(WindowText(main), kNoPageTitle);
    EXPECT_EQ(ProblemText(main), c.expected);
    EXPECT_EQ(StatusText(main, 0), L"页面：未加载");
    // The host must still close normally with exit code 0: a missing page is shown to the user but
    // is not an error of the process.
    PostMessageW(main, WM_CLOSE, 0, 0);
    DWORD code = 1;
    EXPECT_TRUE(host.Exited(kBound, &code));
    EXPECT_EQ(code, 0u);
  }
}

// Runs the host with the fake page and gives both a log in a folder of the test's own. The member
// order matters: the paths are built from dir, and logEnv needs pageLog. Destruction runs
// backwards, so the variable is restored before the folder is removed.
class HostWithPage : public testing::Test {
 protected:
  std::vector<std::wstring> PageLog() { return Lines(pageLog); }
  std::vector<std::wstring> HostLog() { return Lines(hostLog); }
  // Ends with a blank before the extra arguments, so callers pass them without a separator. Paths
  // are quoted because the temporary folder may contain blanks.
  std::wstring Args(const std::wstring& more = L"") {
    return L"/module=\"" + FakePage() + L"\" /log=\"" + hostLog + L"\" /settings=\"" + (dir / L"Tessaly.ini") + L"\" " +
           more;
  }
  TempDir dir;
  std::wstring pageLog = dir / L"page.log";
  std::wstring hostLog = dir / L"host.log";
  ScopedEnv logEnv{L"FAKEPAGE_LOG", pageLog.c_str()};
};

TEST_F(HostWithPage, ShowsDrivesAndClosesThePage) {
  // Makes the page answer the first request to close with a refusal; the end of the test relies on
  // it. It must be set before the host process is created.
  ScopedEnv refuse(L"FAKEPAGE_REFUSE_CLOSE", L"1");
  HostRun host(Args());
  HWND main = host.Window();
  ASSERT_TRUE(main);
  EXPECT_EQ(WindowText(main), L"Tessaly 安全套件");
  HWND page = FindWindowExW(main, nullptr, L"FakeBrambixPage", nullptr);
  ASSERT_TRUE(page);
  EXPECT_TRUE(IsWindowVisible(page));
  ExpectFillsClientArea(main, page);
  // The log is written by another process, so the test waits for the idle line before it compares
  // the lines that come before it.
  ASSERT_TRUE(WaitForLine(pageLog, L"ProcessDllIdle")) << "idle time reaches the page";
  ExpectInOrder(PageLog(), {L"CreateBrambixPageEntry parent=1", L"Activate visible=1", L"Message 4031"});

  // Every message passes the page's filter first; one it consumes is not dispatched.
  PostMessageW(page, WM_USER + 6, 0, 0);
  // WM_USER is 1024, so the two posts are messages 1030 and 1029. Posted messages reach a window
  // in the order they were posted: once 1029 is logged, 1030 has already been through the filter,
  // and its absence from the dispatched messages means something.
  PostMessageW(page, WM_USER + 5, 0, 0);
  ASSERT_TRUE(WaitForLine(pageLog, L"Message 1029"));
  ExpectInOrder(PageLog(), {L"FilterDllMsg", L"Filter 1030", L"Filter 1029", L"Message 1029"});
  for (const auto& l : PageLog()) EXPECT_NE(l, L"Message 1030") << "a consumed message was dispatched";

  SetWindowPos(main, nullptr, 0, 0, 640, 480, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT client{}, bar{};
  GetClientRect(main, &client);
  GetWindowRect(StatusBarOf(main), &bar);
  // The page gets the client height less the status bar. The bar's rectangle is in screen
  // coordinates, but only its height is used, so no conversion is needed.
  const LONG pageHeight = client.bottom - (bar.bottom - bar.top);
  EXPECT_TRUE(WaitForLine(pageLog, L"Size " + std::to_wstring(client.right) + L"x" + std::to_wstring(pageHeight)));
  ExpectFillsClientArea(main, page);

  // The menu's commands.
  SendMessageW(main, WM_COMMAND, kHostCmdStartScan, 0);
  // SendMessageW returns only after the host has handled the command, so the page's log can be
  // compared right after the last one without a wait.
  SendMessageW(main, WM_COMMAND, kHostCmdExamineStart, 0);
  SendMessageW(main, WM_COMMAND, kHostCmdExamineFinish, 0);
  SendMessageW(main, WM_COMMAND, kHostCmdApplySkin, 0);
  ExpectInOrder(PageLog(), {L"Command 2073 from control", L"OnCommand ExaminScanPluginStart 0 0", L"Message 4029",
                            L"OnCommand ExaminScanPluginFinish 0 0", L"Message 4030", L"ApplySkin 0"});

  // The status bar says what the host knows.
  EXPECT_EQ(StatusText(main, 0), L"页面：已加载");
  std::wstring module = FakePage();
  // Cuts the module path at its last backslash, since the status bar shows the folder only.
  EXPECT_EQ(StatusText(main, 1), L"模块文件夹：" + module.substr(0, module.rfind(L'\\')));

  // The page refuses the first exit: the window stays.
  PostMessageW(main, WM_COMMAND, kHostCmdExit, 0);
  // Without this wait the next check could pass merely because the host had not yet handled the
  // command.
  ASSERT_TRUE(WaitForLine(pageLog, L"QueryClose 0"));
  EXPECT_FALSE(host.Exited(300));
  EXPECT_TRUE(IsWindowVisible(main));
  // The second request is accepted, so the log shows QueryClose 0 followed by QueryClose 1, and
  // only then are the page detached and released.
  PostMessageW(main, WM_COMMAND, kHostCmdExit, 0);
  DWORD code = 1;
  ASSERT_TRUE(host.Exited(kBound, &code));
  EXPECT_EQ(code, 0u);
  ExpectInOrder(PageLog(), {L"QueryClose 0", L"QueryClose 1", L"Detach", L"Release"});
  // The host subscribes before it creates the page and unsubscribes after detaching it but before
  // releasing it, so the page object still exists while its subscriptions are removed.
  ExpectInOrder(HostLog(), {L"Subscribe ExaminScanPluginStart", L"Subscribe ExaminScanPluginFinish",
                            L"Page created", L"Activate", L"Click 2073",
                            L"Command ExaminScanPluginStart to 1 handler(s)", L"ApplySkin",
                            L"QueryClose 0", L"QueryClose 1", L"Detach", L"Unsubscribe ExaminScanPluginStart",
                            L"Unsubscribe ExaminScanPluginFinish", L"Release", L"Exit"});
}

// Touches no window: the switches alone drive the run. The start at 150, the finish at 300 and the
// close at 600 lie far enough apart to give a fixed order, which the page's log confirms. Only the
// order is checked, not the times.
TEST_F(HostWithPage, CommandLineSchedulesTheScanTheExaminationAndTheClose) {
  HostRun host(Args(L"/autoscan=0 /examine-start=150 /examine-finish=300 /close-after=600"));
  DWORD code = 1;
  ASSERT_TRUE(host.Exited(kBound, &code));
  EXPECT_EQ(code, 0u);
  ExpectInOrder(PageLog(), {L"Activate visible=1", L"Command 2073 from control", L"OnCommand ExaminScanPluginStart 0 0",
                            L"Message 4029", L"OnCommand ExaminScanPluginFinish 0 0", L"Message 4030",
                            L"QueryClose 1", L"Detach", L"Release"});
}

// Every command of the menu, with its text in each of the host's two languages (read from the
// program's own resources).
std::map<int, std::wstring> MenuItems(HMODULE program, LANGID language) {
  std::map<int, std::wstring> items;
  HRSRC found = FindResourceExW(program, RT_MENU, MAKEINTRESOURCEW(100), language);
  // Looking the resource up by language and building the menu from its template gives exactly the
  // language asked for; LoadMenuW would choose by the thread's language. If either step fails the
  // map stays empty and the comparison in the test fails.
  HMENU menu = found ? LoadMenuIndirectW(LockResource(LoadResource(program, found))) : nullptr;
  if (!menu) return items;
  // Submenus wait on this stack instead of being visited by recursion. The order of visits does
  // not matter because the map sorts by command id.
  std::vector<HMENU> pending{menu};
  while (!pending.empty()) {
    HMENU m = pending.back();
    pending.pop_back();
    for (int i = 0; i < GetMenuItemCount(m); ++i) {
      wchar_t text[128] = {};
      // Declared inside the loop so that every item starts with the full buffer size;
      // GetMenuItemInfoW overwrites cch with the length of the text it returned.
      MENUITEMINFOW info{sizeof info, MIIM_ID | MIIM_SUBMENU | MIIM_STRING | MIIM_FTYPE};
      info.dwTypeData = text;
      info.cch = 128;
      GetMenuItemInfoW(m, i, TRUE, &info);
      // An item that opens a submenu is only a title, so its entries are collected instead.
      // Separators have no command and are left out.
      if (info.hSubMenu) {
        pending.push_back(info.hSubMenu);
      } else if (!(info.fType & MFT_SEPARATOR)) {
        items[static_cast<int>(info.wID)] = text;
      }
    }
  }
  // Destroying the top menu also destroys its submenus, so the handles from the stack need no
  // cleanup of their own.
  DestroyMenu(menu);
  return items;
}

TEST(Host, MenuHasEveryCommandInBothLanguages) {
  // Mapped as data only: the resources can be read without running any of the program's code.
  HMODULE program = LoadLibraryExW(HostExe().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_TRUE(program);
  const std::map<int, std::wstring> chinese = {
      {kHostCmdExit, L"退出(&X)"},           {kHostCmdStartScan, L"开始扫描(&S)"},
      {kHostCmdExamineStart, L"开始体检(&E)"}, {kHostCmdExamineFinish, L"结束体检(&F)"},
      {kHostCmdApplySkin, L"应用皮肤(&K)"},    {kHostCmdRestore, L"恢复已清除的插件(&R)..."},
      {kHostCmdLanguageChs, L"简体中文(&C)"},  {kHostCmdLanguageEnu, L"English(&E)"}};
  const std::map<int, std::wstring> english = {
      {kHostCmdExit, L"E&xit"},
      {kHostCmdStartScan, L"&Start scan"},
      {kHostCmdExamineStart, L"Start &examination"},
      {kHostCmdExamineFinish, L"&Finish examination"},
      {kHostCmdApplySkin, L"Apply s&kin"},
      {kHostCmdRestore, L"&Restore cleaned plug-ins..."},
      {kHostCmdLanguageChs, L"简体中文(&C)"},
      {kHostCmdLanguageEnu, L"&English"}};
  // Comparing whole maps also catches a command that was added to the menu but not to the lists
  // above.
  EXPECT_TRUE(MenuItems(program, MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED)) == chinese);
  EXPECT_TRUE(MenuItems(program, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)) == english);
  FreeLibrary(program);
}

// The fake page in a suite folder of the test's own, so that "Lexora.ini" beside it is the test's.
class HostInOwnSuite : public HostWithPage {
 protected:
  // The folder has to exist first, because CopyFileW does not create one. If the copy fails, the
  // assertion ends the set-up and the test body is not run.
  void SetUp() override {
    MakeFolders(dir / L"Brambix");
    ASSERT_TRUE(CopyFileW(FakePage().c_str(), module.c_str(), FALSE));
  }
  // Like Args, but with the copied module and the settings path kept in a member, so that several
  // runs in one test share the same settings file.
  std::wstring OwnArgs(const std::wstring& more = L"") {
    return L"/module=\"" + module + L"\" /settings=\"" + settings + L"\" /log=\"" + hostLog + L"\" " + more;
  }
  // Joins the three values with blanks, for example "enu 1033 1252". A missing key leaves its
  // place empty, so the comparison shows which one was not written.
  std::wstring LanguageKeys() {
    wchar_t name[16] = {}, id[16] = {}, codePage[16] = {};
    std::wstring file = dir / L"Lexora.ini";
    GetPrivateProfileStringW(L"Language", L"Name", L"", name, 16, file.c_str());
    GetPrivateProfileStringW(L"Language", L"Id", L"", id, 16, file.c_str());
    GetPrivateProfileStringW(L"Language", L"CodePage", L"", codePage, 16, file.c_str());
    return std::wstring(name) + L" " + id + L" " + codePage;
  }
  // Chooses a language from the menu and answers the message box that follows; returns its text.
  std::wstring ChooseLanguage(HostRun& host, HWND main, int command) {
    // Posted, not sent: the command opens a message box, and a sent message would block the test
    // until someone closed it.
    PostMessageW(main, WM_COMMAND, command, 0);
    HWND box = host.Window(kBound, L"#32770");
    if (!box) return L"<no message box>";
    std::wstring text = MessageText(box);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    // Waits until the box is gone, so a following command or check does not meet a host that is
    // still inside it. The limit keeps a stuck box from hanging the test.
    DWORD start = GetTickCount();
    while (IsWindow(box) && GetTickCount() - start < kBound) Sleep(30);
    return text;
  }
  std::wstring module = dir / L"Brambix\\Brambix.dll";
  std::wstring settings = dir / L"Tessaly.ini";
};

TEST_F(HostInOwnSuite, LanguageIsWrittenForTheNextStart) {
  {
    HostRun host(OwnArgs());
    HWND main = host.Window();
    ASSERT_TRUE(main);
    // The suite folder has no Lexora.ini yet, so the first run follows the system.
    EXPECT_EQ(StatusText(main, 2), L"语言：跟随系统");
    EXPECT_EQ(ChooseLanguage(host, main, kHostCmdLanguageEnu), L"界面语言将在下次启动时改为：English (enu)");
    EXPECT_EQ(LanguageKeys(), L"enu 1033 1252");
    // The status bar keeps the language in use and adds the chosen one in brackets, since only the
    // next start applies it.
    EXPECT_EQ(StatusText(main, 2), L"语言：跟随系统 (下次启动：English (enu))");
    EXPECT_EQ(WindowText(main), L"Tessaly 安全套件") << "the running host keeps its language";
    PostMessageW(main, WM_COMMAND, kHostCmdExit, 0);
    ASSERT_TRUE(host.Exited(kBound));
  }
  // The first host has exited, so this one reads the language file that the first one wrote.
  HostRun host(OwnArgs());
  HWND main = host.Window();
  ASSERT_TRUE(main);
  EXPECT_EQ(WindowText(main), L"Tessaly Security Suite");
  EXPECT_EQ(StatusText(main, 0), L"Page: loaded");
  EXPECT_EQ(StatusText(main, 2), L"Language: English (enu)");
  EXPECT_EQ(ChooseLanguage(host, main, kHostCmdLanguageChs),
            L"The interface language changes at the next start to: 简体中文 (chs)");
  EXPECT_EQ(LanguageKeys(), L"chs 2052 936");
  // Both runs write to the same log, so the expected order spans them: the choice and exit of the
  // first, then the choice of the second.
  ExpectInOrder(HostLog(), {L"Language enu", L"Exit", L"Language chs"});
}

RECT WindowRect(HWND w) {
  RECT r{};
  GetWindowRect(w, &r);
  return r;
}

// Gives position and size as one text, so that a mismatch is readable: left 123, top 87, right 823
// and bottom 587 become "123,87 700x500".
std::string Describe(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + "x" +
         std::to_string(r.bottom - r.top);
}

// Runs the host four times with one settings file: the first saves a placement, the second
// restores it, the third overrides the size and the last finds a stored position that cannot be
// used.
TEST_F(HostInOwnSuite, PlacementIsKeptBetweenRuns) {
  {
    HostRun host(OwnArgs());
    HWND main = host.Window();
    ASSERT_TRUE(main);
    SetWindowPos(main, nullptr, 123, 87, 700, 500, SWP_NOZORDER | SWP_NOACTIVATE);
    PostMessageW(main, WM_COMMAND, kHostCmdExit, 0);
    // The next run may start only after this exit, or it could read the settings before the
    // placement is saved.
    ASSERT_TRUE(host.Exited(kBound));
  }
  {
    HostRun host(OwnArgs());
    HWND main = host.Window();
    ASSERT_TRUE(main);
    EXPECT_EQ(Describe(WindowRect(main)), "123,87 700x500");
    HWND page = FindWindowExW(main, nullptr, L"FakeBrambixPage", nullptr);
    ASSERT_TRUE(page);
    ExpectFillsClientArea(main, page);
    PostMessageW(main, WM_COMMAND, kHostCmdExit, 0);
    ASSERT_TRUE(host.Exited(kBound));
  }
  {
    HostRun host(OwnArgs(L"/size=640x480"));
    HWND main = host.Window();
    ASSERT_TRUE(main);
    RECT r = WindowRect(main);
    // The part from the blank onwards is the size alone, so the position is left unchecked here.
    EXPECT_EQ(Describe(r).substr(Describe(r).find(' ')), " 640x480") << "a size asked for wins";
  }
  // A placement off every screen is not used.
  ASSERT_TRUE(WritePrivateProfileStringW(L"Window", L"Left", L"-30000", settings.c_str()));
  // Left and Right now describe a window 1000 pixels wide, far to the left of the screens. The
  // default width of 880 expected below therefore cannot come from the stored values.
  ASSERT_TRUE(WritePrivateProfileStringW(L"Window", L"Right", L"-29000", settings.c_str()));
  HostRun host(OwnArgs());
  HWND main = host.Window();
  ASSERT_TRUE(main);
  RECT r = WindowRect(main);
  EXPECT_GE(r.right, 0) << Describe(r);
  EXPECT_EQ(Describe(r).substr(Describe(r).find(' ')), " 880x620") << "the default size";
}

TEST_F(HostInOwnSuite, RescueStartOpensTheRescueWindowInsteadOfTheMainWindow) {
  // As the page starts it (the parameters with their leading blank), and as a starter that quotes them.
  for (const wchar_t* start : {L" /FunName=Mendra", L"\" /FunName=Mendra\""}) {
    SCOPED_TRACE(ToUtf8(start));
    // Both passes use the same log; without this the wait for the rescue line could be satisfied
    // by the previous pass.
    DeleteFileW(hostLog.c_str());
    HostRun host(OwnArgs(start));
    HWND rescue = host.Window(kBound, kRescueWindowClass);
    ASSERT_TRUE(rescue);
    EXPECT_EQ(WindowText(rescue), L"Mendra 系统急救箱");
    // A wait of 0 is enough, since the rescue window is already open and a main window must not
    // exist beside it.
    EXPECT_FALSE(host.Window(0)) << "no main window";
    ASSERT_TRUE(WaitForLine(hostLog, L"Rescue window"));
    PostMessageW(rescue, WM_COMMAND, IDCANCEL, 0);
    DWORD code = 1;
    ASSERT_TRUE(host.Exited(kBound, &code));
    EXPECT_EQ(code, 0u);
    // The fixture still names a log for the fake page, which writes to it when the host creates
    // it, as the tests above show. An empty log therefore means that the page was not started.
    EXPECT_TRUE(PageLog().empty()) << "the page module is not loaded";
    ExpectInOrder(HostLog(), {L"Rescue window", L"Exit"});
  }
}

}  // namespace
