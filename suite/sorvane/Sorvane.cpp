// Stand-in detection engine: a data-driven engine whose plug-ins, properties, file and registry lists
// come from a data file (README.md), and whose clean and trust decisions persist beside it.
#include <windows.h>

#include <new>

#include "suite/sorvane/Objects.h"

HMODULE g_sorvaneModule = nullptr;

extern "C" IAntiPluginControl* __stdcall AntiWare_CreatePluginControl() {
  return new (std::nothrow) sorvane::ControlObject;
}

// Diagnostics for the suite's tests: what is still held, and how often a dead object was released.
extern "C" int __stdcall Sorvane_LiveObjects() { return sorvane::Tally::objects; }
extern "C" int __stdcall Sorvane_LiveReferences() { return sorvane::Tally::references; }
extern "C" int __stdcall Sorvane_ReleaseErrors() { return sorvane::Tally::releaseErrors; }

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void*) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_sorvaneModule = instance;
    DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}
