#include "launcher/Companion.h"

#include <windows.h>

#include "launcher/Owners.h"

namespace unlatcher::companion {

namespace {
// The script's console should appear, but the window must not stay frozen behind a slow start.
constexpr DWORD kInputIdleWaitMs = 1000;
}  // namespace

void CopyTemplate() {
  ::CopyFileA(kTemplateFile, kSettingsFile, FALSE);
}

void RecordPath(const std::string& path) {
  ::WritePrivateProfileStringA(kSection, kPathKey, path.c_str(), kSettingsFile);
}

void StartScript() {
  // CreateProcess may write into the command line, so it gets a copy of its own.
  char commandLine[sizeof kScript];
  ::lstrcpynA(commandLine, kScript, sizeof commandLine);

  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION started{};
  if (!::CreateProcessA(nullptr, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &started))
    return;
  KernelHandle process(started.hProcess);
  KernelHandle thread(started.hThread);
  ::WaitForInputIdle(process.get(), kInputIdleWaitMs);
}

}  // namespace unlatcher::companion
