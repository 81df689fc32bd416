#pragma once
// The state of the module this code is linked into: its instance, the module its resources come
// from (dialogs, menus, texts, bitmaps), and its application object. Exports enter the module's
// state for the duration of a call (ModuleStateScope), so that resource lookups made on behalf of
// the host find the module's resources and not the host's.
#include <windows.h>

namespace fw {

class CWinApp;

struct ModuleState {
  HINSTANCE instance = nullptr;
  HINSTANCE resources = nullptr;  // null: the instance itself
  CWinApp* app = nullptr;
};

// The module's own state (one per binary that links the framework).
ModuleState& ThisModuleState();
// The state in force on this thread: the entered one, or the module's own.
ModuleState& CurrentModuleState();

// The instance of the module the code is linked into (the DLL for a DLL, the EXE otherwise).
HINSTANCE ThisModuleInstance();
// The module whose resources are used now.
HINSTANCE CurrentResourceModule();
// Makes `module` the source of this module's resources (null: its own again).
void SetResourceModule(HINSTANCE module);

// Enters the module's own state for a scope and puts the previous one back.
class ModuleStateScope {
 public:
  ModuleStateScope();
  ~ModuleStateScope();
  ModuleStateScope(const ModuleStateScope&) = delete;
  ModuleStateScope& operator=(const ModuleStateScope&) = delete;

 private:
  ModuleState* previous_;
};

}  // namespace fw
