// A process may ask for a restart only with the shutdown privilege enabled in its token; the
// privilege is enabled for the call and put back as it was afterwards.
#include <windows.h>

#include <memory>

#include "suite/orvcommon/Actions.h"
#include "suite/orvcommon/Settings.h"

namespace orv {
namespace {

class EnabledPrivilege {
 public:
  explicit EnabledPrivilege(const wchar_t* name) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return;
    token_ = std::make_unique<standin::File>(token);
    TOKEN_PRIVILEGES wanted{1, {{{0, 0}, SE_PRIVILEGE_ENABLED}}};
    if (!LookupPrivilegeValueW(nullptr, name, &wanted.Privileges[0].Luid)) return;
    DWORD size = sizeof previous_;
    // AdjustTokenPrivileges succeeds without enabling a privilege the token lacks: only
    // ERROR_SUCCESS says it is enabled.
    enabled_ = AdjustTokenPrivileges(token, FALSE, &wanted, sizeof previous_, &previous_, &size) &&
               GetLastError() == ERROR_SUCCESS;
  }
  ~EnabledPrivilege() {
    if (enabled_) AdjustTokenPrivileges(token_->get(), FALSE, &previous_, 0, nullptr, nullptr);
  }
  EnabledPrivilege(const EnabledPrivilege&) = delete;
  EnabledPrivilege& operator=(const EnabledPrivilege&) = delete;
  bool enabled() const { return enabled_; }

 private:
  std::unique_ptr<standin::File> token_;
  TOKEN_PRIVILEGES previous_{};
  bool enabled_ = false;
};

}  // namespace

bool RestartSystem() {
  EnabledPrivilege shutdown(SE_SHUTDOWN_NAME);
  if (!shutdown.enabled()) return false;
  // Not forced: the user's programs may still ask to save their work.
  return ExitWindowsEx(EWX_REBOOT, SHTDN_REASON_MAJOR_APPLICATION | SHTDN_REASON_MINOR_INSTALLATION |
                                       SHTDN_REASON_FLAG_PLANNED) != FALSE;
}

}  // namespace orv
