#include "launcher/Companion.h"

#include <windows.h>

#include "launcher/Owners.h"
#include "launcher/SystemCodePage.h"

namespace unlatcher::companion {

namespace {
// The script's console should appear, but the window must not stay frozen behind a slow start.
constexpr DWORD kInputIdleWaitMs = 1000;
}  // namespace

bool CopyTemplate() {
  return ::CopyFileA(kTemplateFile, kSettingsFile, FALSE) != FALSE;
}

Recorded RecordPath(const std::wstring& path) {
  if (path.find_first_of(L"*?") != std::wstring::npos) return Recorded::kWildcard;
  std::string bytes;
  if (!ToSystemCodePageExactly(path, &bytes)) return Recorded::kNotInCodePage;
  if (!::WritePrivateProfileStringA(kSection, kPathKey, bytes.c_str(), kSettingsFile)) return Recorded::kNotWritten;
  return Recorded::kYes;
}

bool StartScript() {
  // CreateProcess may write into the command line, so it gets a copy of its own.
  wchar_t commandLine[ARRAYSIZE(kScript)];
  ::lstrcpynW(commandLine, kScript, ARRAYSIZE(commandLine));

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION started{};
  if (!::CreateProcessW(nullptr, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started))
    return false;
  KernelHandle process(started.hProcess);
  KernelHandle thread(started.hThread);
  ::WaitForInputIdle(process.get(), kInputIdleWaitMs);
  return true;
}

}  // namespace unlatcher::companion
