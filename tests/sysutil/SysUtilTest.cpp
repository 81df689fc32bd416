// What the system utilities find out about this process and change in it, without starting or
// ending any other process.
#include <windows.h>

#include <gtest/gtest.h>

#include <cwctype>

#include "framework/Handles.h"
#include "sysutil/FsRedirection.h"
#include "sysutil/Privileges.h"
#include "sysutil/ShellRestarter.h"
#include "sysutil/Version.h"

namespace {

// Only the ASCII letters a to z count as lower case, so digits, punctuation and accented letters
// pass. An empty string passes too, which is why the constructor test checks first that the names
// are not empty.
bool IsUpperCase(const std::wstring& text) {
  for (wchar_t c : text)
    if (c >= L'a' && c <= L'z') return false;
  return true;
}

// Attributes of one privilege in this process's token; 0 when the token lacks it.
DWORD PrivilegeAttributes(const wchar_t* name) {
  fw::Handle token;
  // A failed query gives 0 as well, the same answer as for a privilege the token lacks.
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.put())) return 0;
  LUID luid;
  if (!LookupPrivilegeValueW(nullptr, name, &luid)) return 0;
  // TOKEN_PRIVILEGES ends in an array of variable length, so the buffer is larger than the type
  // and aligned for the cast below. A list over 4096 bytes makes the query fail, and the result is
  // then 0.
  alignas(TOKEN_PRIVILEGES) BYTE buffer[4096];
  DWORD needed = 0;
  if (!GetTokenInformation(token.get(), TokenPrivileges, buffer, sizeof(buffer), &needed)) return 0;
  auto* privileges = reinterpret_cast<TOKEN_PRIVILEGES*>(buffer);
  for (DWORD i = 0; i < privileges->PrivilegeCount; ++i) {
    const LUID& l = privileges->Privileges[i].Luid;
    // A held but disabled privilege can have attributes 0, so the top bit is set on a match to
    // tell it from a missing one: 0 becomes 0x80000000, and an enabled one (2) becomes 0x80000002.
    if (l.LowPart == luid.LowPart && l.HighPart == luid.HighPart)
      return privileges->Privileges[i].Attributes | 0x80000000u;  // held
  }
  return 0;
}
// The added top bit does not overlap SE_PRIVILEGE_ENABLED: 0x80000000 & 2 is 0, so a held but
// disabled privilege reads as false. A missing one reads as false too; only PrivilegeAttributes
// tells the two apart.
bool IsEnabled(const wchar_t* name) { return PrivilegeAttributes(name) & SE_PRIVILEGE_ENABLED; }

}  // namespace

TEST(ShellRestarterConstruction, LearnsTheSessionAndBothUserNames) {
  // No overrides are passed here, so the checks below see what the constructor finds out from the
  // running system.
  sysutil::ShellRestarter restarter;
  DWORD session = 0;
  ASSERT_TRUE(ProcessIdToSessionId(GetCurrentProcessId(), &session));
  EXPECT_EQ(restarter.sessionId(), session);
  // Under Wine the session's user and the process's account are the same Unix user.
  EXPECT_FALSE(restarter.processUserName().empty());
  EXPECT_FALSE(restarter.sessionUserName().empty());
  EXPECT_TRUE(IsUpperCase(restarter.processUserName()));
  EXPECT_TRUE(IsUpperCase(restarter.sessionUserName()));
  EXPECT_EQ(restarter.processUserName(), restarter.sessionUserName());
  EXPECT_NE(restarter.createProcessWithToken(), nullptr);
  EXPECT_TRUE(restarter.hasActiveConsoleSessionId());
  EXPECT_FALSE(restarter.IsOtherUser());
  EXPECT_EQ(restarter.capturedShellProcessId(), 0u);
}

TEST(ShellRestarterConstruction, EnablesTheProcessPrivileges) {
  // Both are switched off first because privilege state belongs to the process token and outlasts
  // a single test. Otherwise the checks after construction could pass on what an earlier test left
  // enabled.
  for (const wchar_t* name : {L"SeDebugPrivilege", L"SeShutdownPrivilege"})
    ASSERT_TRUE(sysutil::EnablePrivilege(GetCurrentProcessId(), name, false)) << name;
  ASSERT_FALSE(IsEnabled(L"SeDebugPrivilege"));
  sysutil::ShellRestarter restarter;
  EXPECT_TRUE(IsEnabled(L"SeDebugPrivilege"));
  EXPECT_TRUE(IsEnabled(L"SeShutdownPrivilege"));
}

TEST(ShellRestarter, IsOtherUserNeedsTheConsoleFunctionAndTwoDifferentNames) {
  struct Case {
    bool console;
    const wchar_t* processUser;
    const wchar_t* sessionUser;
    bool expected;
  } cases[] = {
      {true, L"ADMINISTRATOR", L"ROOT", true},
      {true, L"ROOT", L"ROOT", false},
      {false, L"ADMINISTRATOR", L"ROOT", false},
      {true, L"", L"ROOT", false},
      {true, L"ADMINISTRATOR", L"", false},
  };
  // The last two rows matter most: an empty name differs from the other one, yet the answer must
  // be false, so a name that could not be found out never counts as another user. The third row
  // has differing names but lacks the console function.
  for (const Case& c : cases) {
    sysutil::ShellRestarter::Overrides overrides;
    overrides.hasActiveConsoleSessionId = c.console;
    overrides.processUserName = c.processUser;
    overrides.sessionUserName = c.sessionUser;
    sysutil::ShellRestarter restarter(std::move(overrides));
    EXPECT_EQ(restarter.IsOtherUser(), c.expected)
        << c.console << " '" << testing::PrintToString(std::wstring(c.processUser)) << "' '"
        << testing::PrintToString(std::wstring(c.sessionUser)) << "'";
  }
}

TEST(ShellRestarter, StartsNothingWhenTheShellPathDoesNotFit) {
  sysutil::ShellRestarter::Overrides overrides;
  overrides.createProcessWithToken = nullptr;
  // With the quotes and "\explorer.exe" this passes the 259 characters a start path may have.
  overrides.windowsDirectory = [] { return L"C:\\" + std::wstring(250, L'w'); };
  // The folder has 3 + 250 = 253 characters; "\explorer.exe" adds 13 and the quotes 2, which makes
  // 268. No kill ran before the restart, so there is no captured token either.
  sysutil::ShellRestarter restarter(std::move(overrides));
  sysutil::ShellStart start = restarter.RestartShell();
  EXPECT_EQ(start.path, sysutil::ShellStart::Path::None);
  EXPECT_FALSE(start.started);
}

TEST(Privileges, EnableAndDisableInThisProcess) {
  const DWORD self = GetCurrentProcessId();
  ASSERT_TRUE(sysutil::EnablePrivilege(self, L"SeSecurityPrivilege", true));
  EXPECT_TRUE(IsEnabled(L"SeSecurityPrivilege"));
  // Disabling must leave the privilege in the token, since a removed one could not be enabled
  // again in this process.
  ASSERT_TRUE(sysutil::EnablePrivilege(self, L"SeSecurityPrivilege", false));
  EXPECT_FALSE(IsEnabled(L"SeSecurityPrivilege"));
  EXPECT_NE(PrivilegeAttributes(L"SeSecurityPrivilege"), 0u);  // still held, only disabled
}

TEST(Privileges, Failures) {
  const DWORD self = GetCurrentProcessId();
  // A name the system does not know.
  EXPECT_FALSE(sysutil::EnablePrivilege(self, L"SeNoSuchPrivilege", true));
  // A privilege the token does not hold: the call succeeds, but not everything was assigned.
  ASSERT_EQ(PrivilegeAttributes(L"SeCreateTokenPrivilege"), 0u);
  EXPECT_FALSE(sysutil::EnablePrivilege(self, L"SeCreateTokenPrivilege", true));
  // A process that does not exist (ids are multiples of 4).
  EXPECT_FALSE(sysutil::EnablePrivilege(0x7ffffffe, L"SeDebugPrivilege", true));
}

TEST(Privileges, EnableProcessPrivilegesEnablesTheFour) {
  const wchar_t* const names[] = {L"SeIncreaseQuotaPrivilege", L"SeDebugPrivilege",
                                  L"SeSecurityPrivilege", L"SeShutdownPrivilege"};
  // Each privilege must be held and off before the call under test; a token without one of them
  // stops the test here instead of failing in the final loop.
  for (const wchar_t* name : names) {
    ASSERT_TRUE(sysutil::EnablePrivilege(GetCurrentProcessId(), name, false)) << name;
    ASSERT_FALSE(IsEnabled(name));
  }
  sysutil::EnableProcessPrivileges();
  for (const wchar_t* name : names) EXPECT_TRUE(IsEnabled(name)) << testing::PrintToString(std::wstring(name));
}

TEST(FsRedirection, DoesNothingWithoutWow64) {
  BOOL wow64 = TRUE;
  ASSERT_TRUE(IsWow64Process(GetCurrentProcess(), &wow64));
  ASSERT_EQ(wow64, SYSUTIL_EXPECT_WOW64) << "this test belongs in the 32-bit prefix";
  const wchar_t* probe = L"C:\\windows\\system32\\kernel32.dll";
  // Taken before any switch and compared at the end, to show that the calls left the view of
  // system32 as it was.
  const DWORD before = GetFileAttributesW(probe);
  ASSERT_NE(before, INVALID_FILE_ATTRIBUTES);
  sysutil::FsRedirection local;
  // The module-wide function and the separate object must behave alike. Each direction is called
  // twice, so that a repeated call is seen to return false as well.
  for (bool moduleWide : {true, false}) {
    auto set = [&](bool disable) {
      return moduleWide ? sysutil::SetFsRedirection(disable) : local.Set(disable);
    };
    EXPECT_FALSE(set(true)) << moduleWide;
    EXPECT_FALSE(set(true)) << moduleWide;
    EXPECT_FALSE(set(false)) << moduleWide;
    EXPECT_FALSE(set(false)) << moduleWide;
  }
  EXPECT_EQ(GetFileAttributesW(probe), before);
}

TEST(Version, IsNotVersion52InThisPrefix) {
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof(version);
  ASSERT_TRUE(GetVersionExW(&version));
  // On version 5.2 the function's answer would be the opposite, so this precondition keeps the
  // expectation below meaningful.
  ASSERT_FALSE(version.dwMajorVersion == 5 && version.dwMinorVersion == 2);
  EXPECT_TRUE(sysutil::IsNotVersion52());
}
