/*
 * Ends the session's explorer.exe processes and later launches the shell again, if possible with
 * the token of the shell that was ended. Construction gathers the facts that decide the way:
 * whether CreateProcessWithTokenW exists, and which users own this process and the session.
 * KillShell has to run before RestartShell for a start with a token, because it leaves the first
 * token it can capture in primaryToken_. RestartShell picks one of three start routes from that
 * token and those facts, then drops the handles; with no token held it starts the shell as this
 * process's own user.
 */
#include "sysutil/ShellRestarter.h"

#include <wchar.h>

#include "sysutil/Privileges.h"
#include "sysutil/ProcAddress.h"

namespace sysutil {

namespace {

const wchar_t kShellImage[] = L"explorer.exe";
const wchar_t kShellWindowClass[] = L"Progman";
const wchar_t kShellWindowTitle[] = L"Program Manager";
// A few looks at the desktop window: a window that outlives its ended shell must not keep the
// search going.
const int kShellWindowAttempts = 4;
const DWORD kShellIdleWaitMs = 1000;
// The shell's command line must fit the buffer the system allows a start path.
const size_t kMaxCommandLine = MAX_PATH - 1;

std::wstring UpperCase(std::wstring text) {
  // The size given to _wcsupr_s has to include the terminator, hence the + 1. Both queried user
  // names pass through here, so the plain comparison in IsOtherUser ignores case.
  if (!text.empty()) _wcsupr_s(text.data(), text.size() + 1);
  return text;
}

std::wstring QuerySessionUserName(DWORD sessionId) {
  fw::WtsMemory<wchar_t> name;
  DWORD bytes = 0;
  if (!::WTSQuerySessionInformationW(WTS_CURRENT_SERVER_HANDLE, sessionId, WTSUserName, name.put(),
                                     &bytes))
    return {};
  // The length comes in bytes, terminator included.
  size_t chars = bytes / sizeof(wchar_t);
  // wcsnlen stops at the terminator, or at chars if there is none. For the name "bob" bytes is 8,
  // chars is 4 and the result has 3 characters.
  return UpperCase(std::wstring(name.get(), wcsnlen(name.get(), chars)));
}

std::wstring QueryProcessUserName() {
  fw::Handle token;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_READ, token.put())) return {};
  // The SID that TOKEN_USER points to is stored behind the struct in the same buffer, so the
  // buffer is larger than the struct and aligned for it.
  alignas(TOKEN_USER) BYTE buffer[512];
  DWORD needed = 0;
  if (!::GetTokenInformation(token.get(), TokenUser, buffer, sizeof(buffer), &needed)) return {};
  wchar_t name[MAX_PATH] = {};
  wchar_t domain[MAX_PATH] = {};
  DWORD nameLength = MAX_PATH;
  DWORD domainLength = MAX_PATH;
  SID_NAME_USE use;
  if (!::LookupAccountSidW(nullptr, reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, name,
                           &nameLength, domain, &domainLength, &use))
    return {};
  // The domain is not kept, because the session query gives a bare user name to compare with.
  return UpperCase(name);
}

std::wstring SystemWindowsDirectory() {
  wchar_t directory[MAX_PATH] = {};
  UINT length = ::GetWindowsDirectoryW(directory, MAX_PATH);
  // When the buffer is too small the call returns the size it needs, so MAX_PATH or more means
  // that no path was written.
  if (length == 0 || length >= MAX_PATH) return {};
  return directory;
}

// Takes the two handles a process start hands back.
struct StartedProcess {
  explicit StartedProcess(const PROCESS_INFORMATION& info)
      : process(info.hProcess), thread(info.hThread) {}
  fw::Handle process;
  fw::Handle thread;
};

}  // namespace

ShellRestarter::ShellRestarter() : ShellRestarter(Overrides{}) {}

ShellRestarter::ShellRestarter(Overrides overrides)
    : enumerateProcesses_(overrides.enumerateProcesses ? overrides.enumerateProcesses
                                                       : &::WTSEnumerateProcessesW),
      windowsDirectory_(overrides.windowsDirectory ? std::move(overrides.windowsDirectory)
                                                   : &SystemWindowsDirectory) {
  advapi32_.reset(::LoadLibraryW(L"advapi32.dll"));
  createProcessWithToken_ =
      ProcAddress<CreateProcessWithTokenFn>(advapi32_.get(), "CreateProcessWithTokenW");
  kernel32_.reset(::LoadLibraryW(L"Kernel32.dll"));
  // Only the presence of the function counts, it is not called here; without it IsOtherUser is
  // false.
  hasActiveConsoleSessionId_ =
      ProcAddress<FARPROC>(kernel32_.get(), "WTSGetActiveConsoleSessionId") != nullptr;

  // Comes before any shell is opened: SeDebugPrivilege lets OpenProcess reach processes of other
  // accounts.
  EnableProcessPrivileges();

  DWORD sessionId = 0;
  // On failure sessionId_ keeps WTS_CURRENT_SESSION, which still names the right session for the
  // user query below.
  if (::ProcessIdToSessionId(::GetCurrentProcessId(), &sessionId)) sessionId_ = sessionId;
  sessionUser_ = QuerySessionUserName(sessionId_);
  processUser_ = QueryProcessUserName();

  // Replacements come last so that they overwrite what was just found out. An override that holds
  // nullptr counts as set and makes the function appear to be absent, which an unset one does not.
  if (overrides.createProcessWithToken) createProcessWithToken_ = *overrides.createProcessWithToken;
  if (overrides.hasActiveConsoleSessionId)
    hasActiveConsoleSessionId_ = *overrides.hasActiveConsoleSessionId;
  if (overrides.processUserName) processUser_ = *overrides.processUserName;
  if (overrides.sessionUserName) sessionUser_ = *overrides.sessionUserName;
}

// An empty name means that its query failed; an unknown user does not count as another user.
bool ShellRestarter::IsOtherUser() const {
  return hasActiveConsoleSessionId_ && !processUser_.empty() && !sessionUser_.empty() &&
         processUser_ != sessionUser_;
}

// The open handle keeps the id of the ended process from being reused, so the id still identifies
// that shell.
DWORD ShellRestarter::capturedShellProcessId() const {
  return shellProcess_ ? ::GetProcessId(shellProcess_.get()) : 0;
}

void ShellRestarter::DropCaptured() {
  shellProcess_.reset();
  shellToken_.reset();
  primaryToken_.reset();
}

ShellKill ShellRestarter::KillShell() {
  DropCaptured();
  ShellKill result;
  // Without a way to start a process with another token, capturing pays only when this process is
  // not the session's user.
  const bool capture = createProcessWithToken_ != nullptr || IsOtherUser();
  result.variant = capture ? ShellKill::Variant::Capturing : ShellKill::Variant::Plain;
  auto end = [&](DWORD processId) {
    if (EndShell(processId, capture)) ++result.ended;
  };
  result.search = ShellKill::Search::SessionProcesses;
  // A list that was read but holds no shell also returns true, so the window search runs only when
  // the enumeration itself fails.
  if (!ForEachSessionShell(end)) {
    result.search = ShellKill::Search::ProgmanWindow;
    ForEachProgmanShell(end);
  }
  result.captured = static_cast<bool>(primaryToken_);
  return result;
}

bool ShellRestarter::ForEachSessionShell(const std::function<void(DWORD)>& end) const {
  fw::WtsMemory<WTS_PROCESS_INFOW> processes;
  DWORD count = 0;
  if (!enumerateProcesses_(WTS_CURRENT_SERVER_HANDLE, 0, 1, processes.put(), &count)) return false;
  const DWORD self = ::GetCurrentProcessId();
  for (DWORD i = 0; i < count; ++i) {
    const WTS_PROCESS_INFOW& process = processes.get()[i];
    // The session test spares the shells of other logged-on users.
    if (process.SessionId != sessionId_ || !process.pProcessName ||
        _wcsicmp(process.pProcessName, kShellImage) != 0 || process.ProcessId == self)
      continue;
    end(process.ProcessId);
  }
  return true;
}

void ShellRestarter::ForEachProgmanShell(const std::function<void(DWORD)>& end) const {
  for (int attempt = 0; attempt < kShellWindowAttempts; ++attempt) {
    HWND window = ::FindWindowW(kShellWindowClass, kShellWindowTitle);
    // No desktop window is left, so there is no shell to end and the remaining attempts are
    // pointless.
    if (!window) return;
    DWORD processId = 0;
    ::GetWindowThreadProcessId(window, &processId);
    if (processId != 0 && processId != ::GetCurrentProcessId()) end(processId);
  }
}

bool ShellRestarter::EndShell(DWORD processId, bool capture) {
  if (capture) {
    // Full access is asked for because the token has to be opened too. If it is refused, control
    // falls through to PROCESS_TERMINATE below, which may still be granted; that shell is then
    // ended without a capture.
    fw::Handle process(::OpenProcess(PROCESS_ALL_ACCESS, FALSE, processId));
    if (process) {
      // The token is taken while the shell still runs, and only until one capture succeeds: with
      // two shells, the second finds primaryToken_ set and is just ended.
      const bool captured = !primaryToken_ && CaptureToken(process.get());
      bool ended = ::TerminateProcess(process.get(), 1) != FALSE;
      // The captured shell's handle stays with its token until the restart.
      if (captured) shellProcess_ = std::move(process);
      return ended;
    }
  }
  fw::Handle process(::OpenProcess(PROCESS_TERMINATE, FALSE, processId));
  return process && ::TerminateProcess(process.get(), 1);
}

// Sets both token members or neither. They are assigned only after the opening and the duplication
// have succeeded, so primaryToken_ alone tells whether a capture is held.
bool ShellRestarter::CaptureToken(HANDLE process) {
  fw::Handle token;
  if (!::OpenProcessToken(process, TOKEN_ALL_ACCESS, token.put())) return false;
  fw::Handle primary;
  if (!::DuplicateTokenEx(token.get(), MAXIMUM_ALLOWED, nullptr, SecurityIdentification,
                          TokenPrimary, primary.put()))
    return false;
  shellToken_ = std::move(token);
  primaryToken_ = std::move(primary);
  return true;
}

std::wstring ShellRestarter::ShellCommandLine() const {
  std::wstring directory = windowsDirectory_();
  if (directory.empty()) return {};
  // The quotes keep a folder name with blanks in one piece. C:\Windows gives 10 + 15 = 25
  // characters, the 15 being two quotes, a backslash and the image name, so the limit of 259
  // leaves 244 for the folder.
  std::wstring commandLine = L"\"" + directory + L"\\" + kShellImage + L"\"";
  if (commandLine.size() > kMaxCommandLine) return {};
  return commandLine;
}

ShellStart ShellRestarter::RestartShell() {
  ShellStart result;
  std::wstring commandLine = ShellCommandLine();
  // Without the Windows folder there is no shell to start.
  if (!commandLine.empty()) {
    // Where CreateProcessWithTokenW exists, holding a token is enough and the users are not
    // compared. Where it does not, the token is used only if the users are known to differ.
    if (createProcessWithToken_)
      result = primaryToken_ ? StartWithToken(commandLine) : StartPlain(commandLine);
    else if (IsOtherUser() && primaryToken_)
      result = StartImpersonating(commandLine);
    else
      result = StartPlain(commandLine);
  }
  // Runs after a failed start as well, so another restart without a new KillShell has no token to
  // use.
  DropCaptured();
  return result;
}

ShellStart ShellRestarter::StartWithToken(std::wstring commandLine) {
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  // The call may write into the command line, so it gets the buffer of this function's own copy.
  BOOL ok = createProcessWithToken_(primaryToken_.get(), LOGON_WITH_PROFILE, nullptr,
                                    commandLine.data(), CREATE_NEW_CONSOLE, nullptr, nullptr,
                                    &startup, &info);
  StartedProcess started(info);
  return {ShellStart::Path::WithToken, ok != FALSE};
}

ShellStart ShellRestarter::StartImpersonating(std::wstring commandLine) {
  // From here the thread acts as the session user until RevertToSelf. A return added in between
  // would leave it impersonating.
  if (!::ImpersonateLoggedOnUser(primaryToken_.get())) return {ShellStart::Path::Impersonating, false};
  // lpDesktop is not const, hence a local array. It names the interactive desktop, where the user
  // can see the shell.
  wchar_t desktop[] = L"WinSta0\\Default";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.lpDesktop = desktop;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOW;
  // The session user's own environment, not this process's.
  fw::EnvironmentBlock environment;
  ::CreateEnvironmentBlock(environment.put(), primaryToken_.get(), FALSE);
  PROCESS_INFORMATION info{};
  // CreateEnvironmentBlock produces Unicode text, and CREATE_UNICODE_ENVIRONMENT has to say so or
  // the block would be read as ANSI.
  BOOL ok = ::CreateProcessAsUserW(primaryToken_.get(), nullptr, commandLine.data(), nullptr,
                                   nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT | CREATE_NEW_CONSOLE,
                                   environment.get(), nullptr, &startup, &info);
  StartedProcess started(info);
  ::RevertToSelf();
  environment.reset();
  return {ShellStart::Path::Impersonating, ok != FALSE};
}

ShellStart ShellRestarter::StartPlain(std::wstring commandLine) {
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOW;
  PROCESS_INFORMATION info{};
  BOOL ok = ::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             nullptr, &startup, &info);
  StartedProcess started(info);
  // Gives the new shell up to a second to become ready for input; the outcome of the wait does not
  // change what is reported.
  if (ok) ::WaitForInputIdle(started.process.get(), kShellIdleWaitMs);
  return {ShellStart::Path::Plain, ok != FALSE};
}

}  // namespace sysutil
