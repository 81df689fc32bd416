#pragma once
// WOW64 file-system redirection of this 32-bit module, switched off around a look at the 64-bit
// system folder. Where the system has no redirection, nothing changes.
#include <windows.h>

#include "framework/Handles.h"

namespace sysutil {

class FsRedirection {
 public:
  FsRedirection();
  FsRedirection(const FsRedirection&) = delete;
  FsRedirection& operator=(const FsRedirection&) = delete;

  // Switches redirection off (disable) or back on; returns whether it was off before, so that the
  // caller restores the earlier state by passing the result back.
  bool Set(bool disable);

 private:
  using DisableFn = BOOL(WINAPI*)(PVOID* oldValue);
  using RevertFn = BOOL(WINAPI*)(PVOID oldValue);

  PVOID saved_ = nullptr;
  BOOL disabled_ = FALSE;
  DisableFn disable_ = nullptr;
  RevertFn revert_ = nullptr;
  fw::Module kernel32_;
};

// The module-wide redirection switch.
bool SetFsRedirection(bool disable);

}  // namespace sysutil
