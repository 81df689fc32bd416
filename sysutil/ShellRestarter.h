#pragma once
// Ends the Windows shell of this terminal session before a clean and starts it again afterwards as
// the user who owns the session, also when this process runs elevated under another account.
// Every failure is silent: a shell that cannot be ended is left alone, a shell that cannot be
// started stays down.
#include <windows.h>
#include <wtsapi32.h>

#include <functional>
#include <optional>
#include <string>

#include "framework/Handles.h"

namespace sysutil {

using CreateProcessWithTokenFn = BOOL(WINAPI*)(HANDLE token, DWORD logonFlags,
                                               LPCWSTR applicationName, LPWSTR commandLine,
                                               DWORD creationFlags, LPVOID environment,
                                               LPCWSTR currentDirectory, LPSTARTUPINFOW startupInfo,
                                               LPPROCESS_INFORMATION processInformation);
using EnumerateProcessesFn = BOOL(WINAPI*)(HANDLE server, DWORD reserved, DWORD version,
                                           PWTS_PROCESS_INFOW* processes, DWORD* count);

// What KillShell did. The page ignores it; it tells a caller which way the shell was found.
struct ShellKill {
  // Capturing keeps the first shell's token so that the restart can run as the session's user.
  enum class Variant { Plain, Capturing };
  // The session's process list, or the desktop window when the list cannot be had.
  enum class Search { SessionProcesses, ProgmanWindow };
  Variant variant = Variant::Plain;
  Search search = Search::SessionProcesses;
  int ended = 0;          // shell processes terminated
  bool captured = false;  // a shell token is held for the restart
};

// What RestartShell did.
struct ShellStart {
  enum class Path { WithToken, Impersonating, Plain, None };
  Path path = Path::None;
  bool started = false;  // the process-creation call succeeded
};

class ShellRestarter {
 public:
  // Replacements for what construction finds out about the system, and for the two system calls
  // that decide where the shell is looked for and started. Unset members keep the real values.
  struct Overrides {
    std::optional<CreateProcessWithTokenFn> createProcessWithToken;
    std::optional<bool> hasActiveConsoleSessionId;
    std::optional<std::wstring> processUserName;  // compared as given
    std::optional<std::wstring> sessionUserName;
    EnumerateProcessesFn enumerateProcesses = nullptr;  // null: WTSEnumerateProcessesW
    std::function<std::wstring()> windowsDirectory;     // empty: GetWindowsDirectoryW
  };

  ShellRestarter();
  explicit ShellRestarter(Overrides overrides);
  ShellRestarter(const ShellRestarter&) = delete;
  ShellRestarter& operator=(const ShellRestarter&) = delete;

  // Ends the shell processes of the own terminal session, dropping what an earlier call captured.
  ShellKill KillShell();
  // Starts the shell again, then forgets the captured handles.
  ShellStart RestartShell();
  // The process runs under another account than the user of its terminal session.
  bool IsOtherUser() const;

  DWORD sessionId() const { return sessionId_; }
  const std::wstring& processUserName() const { return processUser_; }
  const std::wstring& sessionUserName() const { return sessionUser_; }
  CreateProcessWithTokenFn createProcessWithToken() const { return createProcessWithToken_; }
  bool hasActiveConsoleSessionId() const { return hasActiveConsoleSessionId_; }
  // Process id of the shell whose token is held; 0 when none is.
  DWORD capturedShellProcessId() const;

 private:
  void DropCaptured();
  bool EndShell(DWORD processId, bool capture);
  bool CaptureToken(HANDLE process);
  bool ForEachSessionShell(const std::function<void(DWORD)>& end) const;
  void ForEachProgmanShell(const std::function<void(DWORD)>& end) const;
  std::wstring ShellCommandLine() const;
  ShellStart StartWithToken(std::wstring commandLine);
  ShellStart StartImpersonating(std::wstring commandLine);
  ShellStart StartPlain(std::wstring commandLine);

  DWORD sessionId_ = WTS_CURRENT_SESSION;  // matches no process until it is known
  std::wstring processUser_;
  std::wstring sessionUser_;
  fw::Handle shellProcess_;
  fw::Handle shellToken_;
  fw::Handle primaryToken_;
  CreateProcessWithTokenFn createProcessWithToken_ = nullptr;
  bool hasActiveConsoleSessionId_ = false;

  fw::Module advapi32_;
  fw::Module kernel32_;
  EnumerateProcessesFn enumerateProcesses_ = nullptr;
  std::function<std::wstring()> windowsDirectory_;
};

}  // namespace sysutil
