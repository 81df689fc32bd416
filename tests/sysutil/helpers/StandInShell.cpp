// Stand-in for the Windows shell: owns a top-level "Progman" window titled "Program Manager" and
// records how it was started. With "/killshell <pid>..." it instead ends the session's shells
// itself, being one of them, and records how many it ended.
#include <windows.h>
#include <shellapi.h>

#include <string>

#include "sysutil/ShellRestarter.h"
#include "tests/sysutil/helpers/HelperCommon.h"
#include "tests/sysutil/helpers/ShellFilter.h"

namespace {

std::string Line(const char* key, const std::wstring& value) {
  return std::string(key) + "=" + helper::ToUtf8(value) + "\n";
}

std::wstring EnvironmentValue(const wchar_t* name) {
  wchar_t value[512] = {};
  DWORD n = ::GetEnvironmentVariableW(name, value, 512);
  // The call returns 0 for a missing variable and the needed size when the value does not fit, so
  // values of 512 characters or more also read as unset; 511 still fit.
  if (n == 0 || n >= 512) return L"<unset>";
  return value;
}

int KillShellAsShell(int argc, wchar_t** argv) {
  // The filter drops any "explorer.exe" that is not listed. Without its own id in the list, this
  // process would be hidden from KillShell, and its survival would prove nothing.
  shellfilter::Shells().push_back(::GetCurrentProcessId());
  for (int i = 2; i < argc; ++i) shellfilter::Shells().push_back(wcstoul(argv[i], nullptr, 10));
  sysutil::ShellRestarter::Overrides overrides;
  // With neither function available, IsOtherUser is false and the kill runs in its plain variant,
  // without capturing a token.
  overrides.createProcessWithToken = nullptr;
  overrides.hasActiveConsoleSessionId = false;
  overrides.enumerateProcesses = &shellfilter::EnumerateProcesses;
  sysutil::ShellRestarter restarter(std::move(overrides));
  sysutil::ShellKill kill = restarter.KillShell();
  // Reached only if KillShell spared this process, so the marker and exit code 0 both show
  // survival.
  helper::WriteMarker("ended=" + std::to_string(kill.ended) + "\n");
  return 0;
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
  // CommandLineToArgvW returns one block that must be released with LocalFree; argv stays valid
  // until main returns.
  fw::Local ownsArguments(reinterpret_cast<HLOCAL>(argv));
  if (argv && argc >= 2 && wcscmp(argv[1], L"/killshell") == 0) return KillShellAsShell(argc, argv);

  HWND window = helper::CreateTopLevel(L"Progman", L"Program Manager");
  if (!window) return 2;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  ::GetStartupInfoW(&startup);
  // Written after the window exists, so whoever finds the marker can rely on the window having
  // been created.
  helper::WriteMarker("pid=" + std::to_string(::GetCurrentProcessId()) + "\n" +
                      Line("cmdline", ::GetCommandLineW()) +
                      Line("desktop", startup.lpDesktop ? startup.lpDesktop : L"<none>") +
                      "flags=" + std::to_string(startup.dwFlags) + "\n" +
                      "show=" + std::to_string(startup.wShowWindow) + "\n" +
                      Line("probe", EnvironmentValue(L"SYSUTIL_PROBE")));
  return helper::RunMessageLoop();
}
