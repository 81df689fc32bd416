/*
 * Keeps a page test away from the real shell by patching two imports of the page module, so that
 * it is handed no process list and takes a folder beside the test program for the Windows folder.
 * The program copied there as "explorer.exe" appends a byte to a mark file when run, and the test
 * process reads that file's size as the number of starts. UseStandInShell has to come first, since
 * it places the copy and clears an old mark.
 */
#include "tests/page/StandInShell.h"

#include <wtsapi32.h>

#include <string>

#include "framework/Handles.h"
#include "tests/page/PageHarness.h"

namespace pagetest {
namespace {

std::wstring ShellFolder() { return ExeFolder() + L"\\windows"; }
std::wstring ShellMark() { return ShellFolder() + L"\\shell-started"; }

BOOL WINAPI NoSessionProcesses(HANDLE, DWORD, DWORD, PWTS_PROCESS_INFOW* list, DWORD* count) {
  *list = nullptr;
  *count = 0;
  ::SetLastError(ERROR_ACCESS_DENIED);
  return FALSE;  // and there is no "Progman" window under Wine either
}

UINT WINAPI StandInWindowsFolder(LPWSTR buffer, UINT size) {
  const std::wstring folder = ShellFolder();
  // Follows GetWindowsDirectoryW: a buffer without room for the terminator stays untouched and the
  // needed size comes back, so 20 characters need a size of 21.
  if (size <= folder.size()) return static_cast<UINT>(folder.size() + 1);
  wcscpy(buffer, folder.c_str());
  return static_cast<UINT>(folder.size());
}

std::wstring SelfPath() {
  wchar_t self[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  return self;
}

}  // namespace

bool UseStandInShell() {
  ::CreateDirectoryW(ShellFolder().c_str(), nullptr);
  if (!::CopyFileW(SelfPath().c_str(), (ShellFolder() + L"\\explorer.exe").c_str(), FALSE)) return false;
  ForgetShellStart();
  return Page().module &&
         PatchImport(Page().module, "wtsapi32.dll", "WTSEnumerateProcessesW",
                     reinterpret_cast<void*>(&NoSessionProcesses)) &&
         PatchImport(Page().module, "kernel32.dll", "GetWindowsDirectoryW",
                     reinterpret_cast<void*>(&StandInWindowsFolder));
}

bool ShellStarted() { return ShellStarts() > 0; }

int ShellStarts() {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  // No mark file means no start yet.
  if (!::GetFileAttributesExW(ShellMark().c_str(), GetFileExInfoStandard, &data)) return 0;
  return static_cast<int>(data.nFileSizeLow);
}
void ForgetShellStart() { ::DeleteFileW(ShellMark().c_str()); }

bool IsStandInShell() {
  const std::wstring path = SelfPath();
  return ::lstrcmpiW(path.substr(path.find_last_of(L'\\') + 1).c_str(), L"explorer.exe") == 0;
}

// One byte for each start, so that a shell started twice shows.
int RunAsStandInShell() {
  // The copy runs inside the "windows" folder, so its own ExeFolder leads to the same file as
  // ShellMark.
  fw::FileHandle mark(::CreateFileW((ExeFolder() + L"\\shell-started").c_str(), FILE_APPEND_DATA, FILE_SHARE_READ,
                                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD written = 0;
  if (mark) ::WriteFile(mark.get(), "+", 1, &written, nullptr);
  return 0;
}

}  // namespace pagetest
