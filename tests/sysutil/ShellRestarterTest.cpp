// Ending and restarting the shell, against stand-in shells started by the tests: a program named
// "explorer.exe" that owns a "Progman" window titled "Program Manager" and writes a marker file
// with its start-up information. The session's process list is the real one, except that Wine's
// own "explorer.exe" (the desktop process) is hidden from it, so that only the stand-ins are ended.
#include <windows.h>

#include <gtest/gtest.h>

#include "sysutil/ShellRestarter.h"
#include "tests/sysutil/Processes.h"
#include "tests/sysutil/helpers/ShellFilter.h"

using sysutil::ShellKill;
using sysutil::ShellRestarter;
using sysutil::ShellStart;
using testproc::Child;

namespace {

// What the restart handed to CreateProcessWithTokenW, before passing the call on.
struct TokenStartCall {
  int calls = 0;
  bool withToken = false;
  DWORD logonFlags = 0;
  bool noApplicationName = false;
  std::wstring commandLine;
  DWORD creationFlags = 0;
  bool noEnvironment = false;
  bool noDirectory = false;
  STARTUPINFOW startup{};
};
TokenStartCall g_tokenStart;

BOOL WINAPI RecordTokenStart(HANDLE token, DWORD logonFlags, LPCWSTR applicationName,
                             LPWSTR commandLine, DWORD creationFlags, LPVOID environment,
                             LPCWSTR directory, LPSTARTUPINFOW startup,
                             LPPROCESS_INFORMATION info) {
  g_tokenStart.calls++;
  g_tokenStart.withToken = token != nullptr;
  g_tokenStart.logonFlags = logonFlags;
  g_tokenStart.noApplicationName = applicationName == nullptr;
  g_tokenStart.commandLine = commandLine ? commandLine : L"";
  g_tokenStart.creationFlags = creationFlags;
  g_tokenStart.noEnvironment = environment == nullptr;
  g_tokenStart.noDirectory = directory == nullptr;
  g_tokenStart.startup = *startup;
  auto real = reinterpret_cast<sysutil::CreateProcessWithTokenFn>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"advapi32.dll"), "CreateProcessWithTokenW")));
  return real(token, logonFlags, applicationName, commandLine, creationFlags, environment,
              directory, startup, info);
}

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shellDir_ = testproc::TestDirectory() + L"\\sysutil-shell";
    upperShellDir_ = testproc::TestDirectory() + L"\\sysutil-shell-upper";
    testproc::RemoveMarkers(shellDir_, L"explorer");
    testproc::RemoveMarkers(upperShellDir_, L"EXPLORER");
    shellfilter::Shells().clear();
    shellfilter::Sessions().clear();
    g_tokenStart = {};
    // Inherited by a shell started with this process's environment, absent from a user's own.
    SetEnvironmentVariableW(L"SYSUTIL_PROBE", L"inherited");
  }
  void TearDown() override {
    testproc::EndAll(children_);
    // Shells that a restart started, found or not.
    testproc::EndMarkedProcesses(shellDir_, L"explorer");
    testproc::EndMarkedProcesses(upperShellDir_, L"EXPLORER");
  }

  // Starts a stand-in shell and waits until its window exists.
  Child& StartShell(const std::wstring& folder, const wchar_t* file = L"explorer.exe") {
    children_.push_back(testproc::Start(folder + L"\\" + file));
    Child& child = children_.back();
    EXPECT_NE(child.id, 0u);
    EXPECT_NE(testproc::WaitForWindow(L"Progman", child.id), nullptr);
    shellfilter::Shells().push_back(child.id);
    return child;
  }
  Child& StartShell() { return StartShell(shellDir_); }

  // The stand-in folder as the Windows folder, and the session list without Wine's shell.
  ShellRestarter::Overrides Seams() {
    ShellRestarter::Overrides overrides;
    overrides.enumerateProcesses = &shellfilter::EnumerateProcesses;
    std::wstring folder = shellDir_;
    overrides.windowsDirectory = [folder] { return folder; };
    return overrides;
  }
  ShellRestarter::Overrides SameUserWithoutTokenStart() {
    ShellRestarter::Overrides overrides = Seams();
    overrides.createProcessWithToken = nullptr;
    overrides.hasActiveConsoleSessionId = true;
    overrides.processUserName = L"ROOT";
    overrides.sessionUserName = L"ROOT";
    return overrides;
  }
  ShellRestarter::Overrides OtherUserWithoutTokenStart() {
    ShellRestarter::Overrides overrides = SameUserWithoutTokenStart();
    overrides.processUserName = L"ADMINISTRATOR";
    return overrides;
  }

  // The shell a restart started, once it has written its marker; the test ends it at tear-down.
  testproc::Marker WaitForRestartedShell() {
    auto startedHere = [this](const testproc::Marker& m) {
      auto pid = m.find("pid");
      if (pid == m.end()) return true;
      for (const Child& child : children_)
        if (std::to_string(child.id) == pid->second) return true;
      return false;
    };
    std::optional<testproc::Marker> marker = testproc::WaitForMarker(
        shellDir_, L"explorer", [&](const testproc::Marker& m) { return !startedHere(m); });
    if (!marker) {
      ADD_FAILURE() << "no shell was started";
      return {};
    }
    children_.push_back(testproc::Adopt(std::stoul((*marker)["pid"])));
    return *marker;
  }

  std::string ExpectedCommandLine() const { return testproc::ToUtf8(L"\"" + shellDir_ + L"\\explorer.exe\""); }

  std::wstring shellDir_;
  std::wstring upperShellDir_;
  std::deque<Child> children_;
};

void ExpectEndedByShellKill(const Child& child) {
  ASSERT_TRUE(testproc::HasEnded(child)) << "process " << child.id << " still runs";
  EXPECT_EQ(testproc::ExitCodeOf(child), 1u);
}
// How many of the children have ended, once `expected` of them have or the bound has passed.
int CountEnded(const std::deque<Child>& children, int expected) {
  const DWORD start = GetTickCount();
  for (;;) {
    int ended = 0;
    for (const Child& child : children) ended += testproc::HasEnded(child, 0) ? 1 : 0;
    if (ended >= expected || GetTickCount() - start >= testproc::kEndTimeoutMs) return ended;
    Sleep(20);
  }
}
void ExpectRunning(const Child& child) {
  EXPECT_FALSE(testproc::HasEnded(child, 200)) << "process " << child.id << " was ended";
}

}  // namespace

// The session list finds the shells by image name (in any case) and session; a process of another
// name, or a shell reported in another session, is left running.
TEST_F(ShellTest, PlainKillEndsTheShellsOfTheOwnSession) {
  Child& shell = StartShell();
  Child& upperShell = StartShell(upperShellDir_, L"EXPLORER.EXE");
  Child& otherSession = StartShell();
  children_.push_back(testproc::Start(testproc::TestDirectory() + L"\\sysutil-helpers\\iebrowser.exe"));
  Child& browser = children_.back();
  ASSERT_NE(testproc::WaitForWindow(L"IEFrame", browser.id), nullptr);

  ShellRestarter restarter(SameUserWithoutTokenStart());
  shellfilter::Sessions()[otherSession.id] = restarter.sessionId() + 1;
  ShellKill kill = restarter.KillShell();

  EXPECT_EQ(kill.variant, ShellKill::Variant::Plain);
  EXPECT_EQ(kill.search, ShellKill::Search::SessionProcesses);
  EXPECT_EQ(kill.ended, 2);
  EXPECT_FALSE(kill.captured);
  EXPECT_EQ(restarter.capturedShellProcessId(), 0u);
  ExpectEndedByShellKill(shell);
  ExpectEndedByShellKill(upperShell);
  ExpectRunning(otherSession);
  ExpectRunning(browser);
}

// A shell that itself runs KillShell ends the other shells of the session, never itself.
TEST_F(ShellTest, KillNeverEndsTheCallingProcess) {
  Child& other = StartShell();
  children_.push_back(
      testproc::Start(shellDir_ + L"\\explorer.exe", L"/killshell " + std::to_wstring(other.id)));
  Child& caller = children_.back();
  ASSERT_TRUE(testproc::HasEnded(caller, testproc::kStartTimeoutMs));
  EXPECT_EQ(testproc::ExitCodeOf(caller), 0u) << "the caller was terminated";
  ExpectEndedByShellKill(other);
  testproc::Marker marker = testproc::ReadMarker(shellDir_ + L"\\explorer." + std::to_wstring(caller.id) + L".txt");
  EXPECT_EQ(marker["ended"], "1");
}

// Without the session list the desktop window leads to the shell, at most four times.
TEST_F(ShellTest, WindowSearchWhenTheSessionListFails) {
  struct Case {
    const char* name;
    bool capturing;
    int shells;
    int ended;
  } cases[] = {
      {"plain, five shells: four looks", false, 5, 4},
      {"capturing, one shell", true, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int i = 0; i < c.shells; ++i) StartShell();
    ShellRestarter::Overrides overrides = c.capturing ? Seams() : SameUserWithoutTokenStart();
    overrides.enumerateProcesses = &shellfilter::FailEnumeration;
    ShellRestarter restarter(std::move(overrides));
    ShellKill kill = restarter.KillShell();

    EXPECT_EQ(kill.variant, c.capturing ? ShellKill::Variant::Capturing : ShellKill::Variant::Plain);
    EXPECT_EQ(kill.search, ShellKill::Search::ProgmanWindow);
    EXPECT_EQ(kill.ended, c.ended);
    EXPECT_EQ(kill.captured, c.capturing);
    EXPECT_EQ(CountEnded(children_, c.ended), c.ended);
    for (const Child& child : children_)
      if (testproc::HasEnded(child, 0)) EXPECT_EQ(testproc::ExitCodeOf(child), 1u);
    testproc::EndAll(children_);
  }
}

TEST_F(ShellTest, WindowSearchSkipsAProgramManagerWindowOfThisProcess) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"Progman";
  RegisterClassW(&wc);
  fw::Window own(CreateWindowExW(0, L"Progman", L"Program Manager", WS_POPUP, 0, 0, 10, 10, nullptr,
                                 nullptr, wc.hInstance, nullptr));
  ASSERT_TRUE(own);
  for (bool capturing : {false, true}) {
    ShellRestarter::Overrides overrides = capturing ? Seams() : SameUserWithoutTokenStart();
    overrides.enumerateProcesses = &shellfilter::FailEnumeration;
    ShellRestarter restarter(std::move(overrides));
    ShellKill kill = restarter.KillShell();
    EXPECT_EQ(kill.search, ShellKill::Search::ProgmanWindow);
    EXPECT_EQ(kill.ended, 0);
    EXPECT_FALSE(kill.captured);
    EXPECT_TRUE(IsWindow(own.get()));
  }
  own.reset();
  UnregisterClassW(L"Progman", wc.hInstance);
}

// Where CreateProcessWithTokenW exists (as under Wine) the kill captures the shell's token and the
// restart starts the shell with it.
TEST_F(ShellTest, CapturedTokenRestartsWithCreateProcessWithToken) {
  Child& shell = StartShell();
  ShellRestarter::Overrides overrides = Seams();
  overrides.createProcessWithToken = &RecordTokenStart;
  ShellRestarter restarter(std::move(overrides));

  ShellKill kill = restarter.KillShell();
  EXPECT_EQ(kill.variant, ShellKill::Variant::Capturing);
  EXPECT_EQ(kill.search, ShellKill::Search::SessionProcesses);
  EXPECT_EQ(kill.ended, 1);
  EXPECT_TRUE(kill.captured);
  EXPECT_EQ(restarter.capturedShellProcessId(), shell.id);
  ExpectEndedByShellKill(shell);

  ShellStart start = restarter.RestartShell();
  EXPECT_EQ(start.path, ShellStart::Path::WithToken);
  EXPECT_TRUE(start.started);
  EXPECT_EQ(restarter.capturedShellProcessId(), 0u);
  ASSERT_EQ(g_tokenStart.calls, 1);
  EXPECT_TRUE(g_tokenStart.withToken);
  EXPECT_EQ(g_tokenStart.logonFlags, static_cast<DWORD>(LOGON_WITH_PROFILE));
  EXPECT_TRUE(g_tokenStart.noApplicationName);
  EXPECT_EQ(testproc::ToUtf8(g_tokenStart.commandLine), ExpectedCommandLine());
  EXPECT_EQ(g_tokenStart.creationFlags, static_cast<DWORD>(CREATE_NEW_CONSOLE));
  EXPECT_TRUE(g_tokenStart.noEnvironment);
  EXPECT_TRUE(g_tokenStart.noDirectory);
  EXPECT_EQ(g_tokenStart.startup.cb, sizeof(STARTUPINFOW));
  EXPECT_EQ(g_tokenStart.startup.dwFlags, 0u);
  EXPECT_EQ(g_tokenStart.startup.lpDesktop, nullptr);

  testproc::Marker started = WaitForRestartedShell();
  EXPECT_EQ(started["cmdline"], ExpectedCommandLine());
  EXPECT_EQ(started["flags"], "0");
}

// An elevated page under another account, on a system without CreateProcessWithTokenW: the shell
// comes back under the captured token, on the interactive desktop, with the token's environment.
TEST_F(ShellTest, OtherUserRestartsImpersonatingOnTheInteractiveDesktop) {
  Child& shell = StartShell();
  ShellRestarter restarter(OtherUserWithoutTokenStart());
  ASSERT_TRUE(restarter.IsOtherUser());

  ShellKill kill = restarter.KillShell();
  EXPECT_EQ(kill.variant, ShellKill::Variant::Capturing);
  EXPECT_EQ(kill.ended, 1);
  EXPECT_TRUE(kill.captured);
  ExpectEndedByShellKill(shell);

  ShellStart start = restarter.RestartShell();
  EXPECT_EQ(start.path, ShellStart::Path::Impersonating);
  EXPECT_TRUE(start.started);
  EXPECT_EQ(restarter.capturedShellProcessId(), 0u);
  HANDLE threadToken = nullptr;
  EXPECT_FALSE(OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &threadToken))
      << "still impersonating after the restart";
  fw::Handle ownsThreadToken(threadToken);

  testproc::Marker started = WaitForRestartedShell();
  EXPECT_EQ(started["cmdline"], ExpectedCommandLine());
  EXPECT_EQ(started["desktop"], "WinSta0\\Default");
  EXPECT_EQ(started["flags"], std::to_string(STARTF_USESHOWWINDOW));
  EXPECT_EQ(started["show"], std::to_string(SW_SHOW));
  EXPECT_EQ(started["probe"], "<unset>") << "started with this process's environment";
}

// The same user on such a system: nothing is captured and the restart is a plain start.
TEST_F(ShellTest, SameUserRestartsPlainly) {
  Child& shell = StartShell();
  ShellRestarter restarter(SameUserWithoutTokenStart());
  ShellKill kill = restarter.KillShell();
  EXPECT_EQ(kill.variant, ShellKill::Variant::Plain);
  EXPECT_EQ(kill.ended, 1);
  EXPECT_FALSE(kill.captured);
  ExpectEndedByShellKill(shell);

  ShellStart start = restarter.RestartShell();
  EXPECT_EQ(start.path, ShellStart::Path::Plain);
  EXPECT_TRUE(start.started);
  testproc::Marker started = WaitForRestartedShell();
  EXPECT_EQ(started["cmdline"], ExpectedCommandLine());
  EXPECT_EQ(started["flags"], std::to_string(STARTF_USESHOWWINDOW));
  EXPECT_EQ(started["show"], std::to_string(SW_SHOW));
  EXPECT_EQ(started["probe"], "inherited");
}

// No shell running: nothing is ended or captured, whichever variant runs, and the restart is plain.
TEST_F(ShellTest, NoShellRunningRestartsPlainly) {
  struct Case {
    const char* name;
    bool withTokenStart;
    ShellKill::Variant variant;
  } cases[] = {
      {"with CreateProcessWithTokenW", true, ShellKill::Variant::Capturing},
      {"other user without it", false, ShellKill::Variant::Capturing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShellRestarter::Overrides overrides = c.withTokenStart ? Seams() : OtherUserWithoutTokenStart();
    if (c.withTokenStart) overrides.createProcessWithToken = &RecordTokenStart;
    ShellRestarter restarter(std::move(overrides));
    ShellKill kill = restarter.KillShell();
    EXPECT_EQ(kill.variant, c.variant);
    EXPECT_EQ(kill.ended, 0);
    EXPECT_FALSE(kill.captured);

    ShellStart start = restarter.RestartShell();
    EXPECT_EQ(start.path, ShellStart::Path::Plain);
    EXPECT_TRUE(start.started);
    EXPECT_EQ(g_tokenStart.calls, 0);
    WaitForRestartedShell();
    testproc::EndAll(children_);
    testproc::EndMarkedProcesses(shellDir_, L"explorer");
  }
}

TEST_F(ShellTest, SecondKillDropsTheFirstCapture) {
  Child& first = StartShell();
  ShellRestarter restarter(Seams());
  ASSERT_TRUE(restarter.KillShell().captured);
  EXPECT_EQ(restarter.capturedShellProcessId(), first.id);
  ExpectEndedByShellKill(first);

  Child& second = StartShell();
  ShellKill kill = restarter.KillShell();
  EXPECT_TRUE(kill.captured);
  EXPECT_EQ(kill.ended, 1);
  EXPECT_EQ(restarter.capturedShellProcessId(), second.id);
  ExpectEndedByShellKill(second);
}
