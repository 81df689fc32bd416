#include "framework/ModuleState.h"

// The linker's symbol for the start of this image: the DLL's instance in a DLL, the EXE's otherwise.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace fw {
namespace {
thread_local ModuleState* g_current = nullptr;
}

ModuleState& ThisModuleState() {
  static ModuleState state{reinterpret_cast<HINSTANCE>(&__ImageBase), nullptr, nullptr};
  return state;
}

ModuleState& CurrentModuleState() { return g_current ? *g_current : ThisModuleState(); }

HINSTANCE ThisModuleInstance() { return ThisModuleState().instance; }

HINSTANCE CurrentResourceModule() {
  ModuleState& s = CurrentModuleState();
  return s.resources ? s.resources : s.instance;
}

void SetResourceModule(HINSTANCE module) { ThisModuleState().resources = module; }

ModuleStateScope::ModuleStateScope() : previous_(g_current) { g_current = &ThisModuleState(); }
ModuleStateScope::~ModuleStateScope() { g_current = previous_; }

}  // namespace fw
