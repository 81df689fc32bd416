#pragma once
// The kits a test can run against: the in-process fake, and the suite's own kit when it is built.
#include <string>

#include "contracts/Skivra.h"
#include "tests/uikit/FakeKit.h"

namespace testkit {

inline ISkivra* SuiteKit() {
  static ISkivra* kit = [] {
    // Stays loaded for the whole test program, as the kit does in the host.
    HMODULE module = ::LoadLibraryW(TEST_SUITE_DIR L"\\Skivra.dll");
    auto get = module ? reinterpret_cast<GetSkivraFn>(reinterpret_cast<void*>(::GetProcAddress(module, "GetSkivra")))
                      : nullptr;
    return get ? get() : nullptr;
  }();
  return kit;
}

inline FakeKit& SharedFakeKit() {
  static FakeKit kit;
  return kit;
}

enum class Kind { Fake, Suite };

inline ISkivra* KitOf(Kind kind) { return kind == Kind::Fake ? &SharedFakeKit() : SuiteKit(); }

inline std::string KindName(Kind kind) { return kind == Kind::Fake ? "FakeKit" : "SuiteKit"; }

}  // namespace testkit
