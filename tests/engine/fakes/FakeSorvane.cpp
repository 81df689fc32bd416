// A stand-in detection engine module for the loading paths. The control it creates comes from a
// factory that the test process installs after loading the module itself, so that the engine
// objects are in-process fakes the test can inspect.
#include "contracts/Sorvane.h"

using ControlFactory = IAntiPluginControl*(__stdcall*)();

namespace {
ControlFactory g_factory = nullptr;
}

extern "C" void __stdcall FakeSorvane_SetFactory(ControlFactory factory) { g_factory = factory; }

extern "C" IAntiPluginControl* __stdcall AntiWare_CreatePluginControl() { return g_factory ? g_factory() : nullptr; }
