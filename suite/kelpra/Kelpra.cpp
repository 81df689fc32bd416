// Stand-in detail engine. The page only loads it and hands it the library table; every other export
// exists so that resolving the full set by name succeeds, and does nothing.
#include <cstdint>
#include <cstring>

#include "contracts/Kelpra.h"

namespace {

// What the library table points at. Nothing in the suite calls through the table, so each entry is a
// distinct function that answers 0.
template <int N>
int __stdcall TableEntry() {
  return 0;
}

using TableFn = int(__stdcall*)();

constexpr TableFn kTableEntries[13] = {TableEntry<0>, TableEntry<1>, TableEntry<2>,  TableEntry<3>, TableEntry<4>,
                                       TableEntry<5>, TableEntry<6>, TableEntry<7>,  TableEntry<8>, TableEntry<9>,
                                       TableEntry<10>, TableEntry<11>, TableEntry<12>};

}  // namespace

extern "C" {

// The table's first field is its size: a caller built for another layout is refused rather than
// having addresses written past the end of its table.
int __stdcall EngLib_Init(void* table) {
  if (!table) return 0;
  auto* bytes = static_cast<unsigned char*>(table);
  std::int32_t size = 0;
  std::memcpy(&size, bytes, sizeof size);
  if (size != kKelpraTableSize) return 0;
  for (int i = 0; i < 13; ++i) {
    auto address = reinterpret_cast<std::uintptr_t>(kTableEntries[i]);
    std::memcpy(bytes + kKelpraTableOffsets[i], &address, sizeof address);
  }
  return 1;
}

int __stdcall EngInit() { return 0; }
int __stdcall EngLoad() { return 0; }
int __stdcall EngGetNext() { return 0; }
int __stdcall EngCount() { return 0; }
int __stdcall EngRemove() { return 0; }
int __stdcall EngGetReport() { return 0; }
int __stdcall EngPost() { return 0; }
int __stdcall EngGetGroup() { return 0; }
int __stdcall EngEnable() { return 0; }
int __stdcall EngSetLoadDisabled() { return 0; }
int __stdcall EngDisable() { return 0; }
int __stdcall EngGetUrlHistory() { return 0; }

}  // extern "C"
