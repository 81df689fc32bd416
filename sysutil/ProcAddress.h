#pragma once
// Typed GetProcAddress for functions that older systems lack.
#include <windows.h>

namespace sysutil {

template <typename Fn>
Fn ProcAddress(HMODULE module, const char* name) {
  if (!module) return nullptr;
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

}  // namespace sysutil
