// A stand-in detail engine module. EngLib_Init checks the table's size field and stores marker
// values (0x1000 + byte offset) where the library's function addresses go, so a test can see which
// entries were copied.
#include <cstring>

#include "contracts/Kelpra.h"

namespace {
int g_initResult = 1;
int g_initCalls = 0;
}  // namespace

extern "C" void __stdcall FakeKelpra_SetInitResult(int result) { g_initResult = result; }
extern "C" int __stdcall FakeKelpra_InitCalls() { return g_initCalls; }

extern "C" int __stdcall EngLib_Init(void* table) {
  ++g_initCalls;
  auto* bytes = static_cast<unsigned char*>(table);
  unsigned size = 0;
  std::memcpy(&size, bytes, sizeof(size));
  if (size != kKelpraTableSize) return 0;
  for (int offset : kKelpraTableOffsets) {
    const unsigned marker = 0x1000u + static_cast<unsigned>(offset);
    std::memcpy(bytes + offset, &marker, sizeof(marker));
  }
  return g_initResult;
}

// The other exports exist only to be found by name.
#define FAKE_EXPORT(name) \
  extern "C" int __stdcall name() { return 0; }
FAKE_EXPORT(EngInit)
FAKE_EXPORT(EngLoad)
FAKE_EXPORT(EngGetNext)
FAKE_EXPORT(EngCount)
FAKE_EXPORT(EngRemove)
FAKE_EXPORT(EngGetReport)
FAKE_EXPORT(EngPost)
FAKE_EXPORT(EngGetGroup)
FAKE_EXPORT(EngEnable)
FAKE_EXPORT(EngSetLoadDisabled)
FAKE_EXPORT(EngDisable)
FAKE_EXPORT(EngGetUrlHistory)
