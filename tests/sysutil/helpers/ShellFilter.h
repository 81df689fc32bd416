#pragma once
// A session process list for ShellRestarter that hides the "explorer.exe" processes a test did not
// start (Wine's own desktop process among them), so that ending "every shell of the session" ends
// only the test's stand-ins. Everything else of the real list is passed on unchanged, except that
// a process can be reported in another session.
#include <windows.h>
#include <wtsapi32.h>

#include <algorithm>
#include <map>
#include <vector>

namespace shellfilter {

// Shell processes that may show up in the list.
inline std::vector<DWORD>& Shells() {
  static std::vector<DWORD> shells;
  return shells;
}
// Process id → session id reported for it.
inline std::map<DWORD, DWORD>& Sessions() {
  static std::map<DWORD, DWORD> sessions;
  return sessions;
}

inline BOOL WINAPI EnumerateProcesses(HANDLE server, DWORD reserved, DWORD version,
                                      PWTS_PROCESS_INFOW* processes, DWORD* count) {
  if (!::WTSEnumerateProcessesW(server, reserved, version, processes, count)) return FALSE;
  // The entries point into one block that WTSFreeMemory releases; compacting them keeps it whole.
  WTS_PROCESS_INFOW* list = *processes;
  DWORD kept = 0;
  for (DWORD i = 0; i < *count; ++i) {
    WTS_PROCESS_INFOW entry = list[i];
    bool shell = entry.pProcessName && _wcsicmp(entry.pProcessName, L"explorer.exe") == 0;
    const auto& shells = Shells();
    if (shell && std::find(shells.begin(), shells.end(), entry.ProcessId) == shells.end()) continue;
    auto session = Sessions().find(entry.ProcessId);
    if (session != Sessions().end()) entry.SessionId = session->second;
    list[kept++] = entry;
  }
  *count = kept;
  return TRUE;
}

inline BOOL WINAPI FailEnumeration(HANDLE, DWORD, DWORD, PWTS_PROCESS_INFOW* processes,
                                   DWORD* count) {
  *processes = nullptr;
  *count = 0;
  ::SetLastError(ERROR_ACCESS_DENIED);
  return FALSE;
}

}  // namespace shellfilter
