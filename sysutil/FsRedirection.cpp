/*
 * Looks up the two WOW64 redirection functions at run time and keeps one module-wide switch over
 * them. The pair is used only when both are found; otherwise Set changes nothing.
 */
#include "sysutil/FsRedirection.h"

#include "sysutil/ProcAddress.h"

namespace sysutil {

FsRedirection::FsRedirection() {
  fw::Module kernel32(::LoadLibraryW(L"Kernel32.dll"));
  if (!kernel32) return;
  disable_ = ProcAddress<DisableFn>(kernel32.get(), "Wow64DisableWow64FsRedirection");
  revert_ = ProcAddress<RevertFn>(kernel32.get(), "Wow64RevertWow64FsRedirection");
  if (disable_ && revert_) {
    kernel32_ = std::move(kernel32);
  } else {
    disable_ = nullptr;
    revert_ = nullptr;
  }
}

bool FsRedirection::Set(bool disable) {
  const bool wasDisabled = disabled_ != FALSE;
  if (disable) {
    // Only a real change calls the system: a second disable would overwrite saved_, which the
    // later revert needs.
    if (!disabled_ && disable_) disabled_ = disable_(&saved_);
  } else {
    if (disabled_ && revert_) disabled_ = revert_(saved_) ? FALSE : TRUE;
  }
  return wasDisabled;
}

namespace {
// Created when the module loads, for the whole life of the module.
FsRedirection g_moduleRedirection;
}  // namespace

bool SetFsRedirection(bool disable) { return g_moduleRedirection.Set(disable); }

}  // namespace sysutil
