#pragma once
// The reader of the kit's package (format in PackFormat.h). The package is "Skivra.pak" in the kit's
// folder, or the file named by the environment variable SKIVRA_PACKAGE (so that a test or a tool can
// supply one). It is read afresh on every question, so a package written later is seen.
#include "contracts/Skivra.h"
#include "suite/skivra/Reserved.h"

namespace skivra {

class KitPackage final : public IKitPackage {
 public:
  KIT_RESERVED(0)
  KIT_RESERVED(1)
  KIT_RESERVED(2)
  KIT_RESERVED(3)
  int CONTRACT_CALL GetPackedSize(int zero, const wchar_t* path) override;
  int CONTRACT_CALL ReadPacked(int zero, const wchar_t* path, void* buffer, int size) override;
};

}  // namespace skivra
