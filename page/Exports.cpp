// The four exports through which the host reaches the module.
#include <windows.h>

#include <new>

#include "framework/ModuleState.h"
#include "page/BrambixApp.h"
#include "page/FirstUse.h"
#include "page/LinkClass.h"
#include "page/PageEntry.h"
#include "services/SuiteServices.h"

namespace {

// Runs on the first export call: the application's instance initialisation, which must not run
// under the loader lock.
void EnsureApp() { page::TheApp().EnsureInitialised(); }

}  // namespace

// Nothing thrown inside the module reaches the host.
extern "C" IPageEntry* __stdcall CreateBrambixPageEntry(HWND parent, IPageHost* host) {
  fw::ModuleStateScope state;
  try {
    EnsureApp();
    page::InitialiseOnFirstUse(page::TheApp().Config());  // once per process, even if it fails
    // The kit registers the links of the templates when it loads; without it the module's own.
    services::Kit();
    page::EnsureLinkClass(fw::ThisModuleInstance());
    auto* entry = new (std::nothrow) page::CBrambixPageEntry(page::TheApp().Config());
    if (!entry) return nullptr;
    if (!entry->Create(parent, host)) {
      entry->Release();
      return nullptr;
    }
    return entry;
  } catch (...) {
    return nullptr;
  }
}

extern "C" int __stdcall IsSupported() { return 1; }

extern "C" int __stdcall FilterDllMsg(MSG* message) {
  fw::ModuleStateScope state;
  if (!message) return 0;
  try {
    return page::TheApp().PreTranslateMessage(message) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

extern "C" void __stdcall ProcessDllIdle() {
  fw::ModuleStateScope state;
  // The idle count starts at 0 for each idle period and grows while more idle time is wanted.
  try {
    for (LONG count = 0; page::TheApp().OnIdle(count); ++count) {
    }
  } catch (...) {
  }
}

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_DETACH && page::TheApp().IsInitialised()) page::TheApp().ExitInstance();
  return TRUE;
}
