/*
 * Changes one token privilege by opening the process, then its token, and looking the privilege
 * name up as a LUID. EnableProcessPrivileges runs this for four names on the current process and
 * ignores the results.
 */
#include "sysutil/Privileges.h"

#include "framework/Handles.h"

namespace sysutil {

bool EnablePrivilege(DWORD processId, const wchar_t* privilege, bool enable) {
  fw::Handle opened;
  HANDLE process = ::GetCurrentProcess();
  // The current process's pseudo handle needs no opening or closing, so opened stays empty for it.
  if (processId != ::GetCurrentProcessId()) {
    opened.reset(::OpenProcess(PROCESS_ALL_ACCESS, FALSE, processId));
    if (!opened) return false;
    process = opened.get();
  }
  fw::Handle token;
  if (!::OpenProcessToken(process, TOKEN_ALL_ACCESS, token.put())) return false;

  TOKEN_PRIVILEGES privileges{};
  if (!::LookupPrivilegeValueW(nullptr, privilege, &privileges.Privileges[0].Luid)) return false;
  privileges.PrivilegeCount = 1;
  // Attributes of 0 disable the privilege but leave it in the token, so it can be enabled again
  // later.
  privileges.Privileges[0].Attributes = enable ? SE_PRIVILEGE_ENABLED : 0;
  // AdjustTokenPrivileges succeeds even when the token lacks the privilege; only the last error
  // tells.
  ::SetLastError(0);
  BOOL adjusted = ::AdjustTokenPrivileges(token.get(), FALSE, &privileges, sizeof(privileges),
                                          nullptr, nullptr);
  return adjusted && ::GetLastError() != ERROR_NOT_ALL_ASSIGNED;
}

void EnableProcessPrivileges() {
  static const wchar_t* const kPrivileges[] = {L"SeIncreaseQuotaPrivilege", L"SeDebugPrivilege",
                                               L"SeSecurityPrivilege", L"SeShutdownPrivilege"};
  for (const wchar_t* privilege : kPrivileges)
    EnablePrivilege(::GetCurrentProcessId(), privilege, true);
}

}  // namespace sysutil
