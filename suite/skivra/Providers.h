#pragma once
// The kit's font provider and picture loader.
#include <mutex>

#include "contracts/Skivra.h"
#include "suite/skivra/Owners.h"
#include "suite/skivra/Reserved.h"

namespace skivra {

// A bold and a normal font of the kit's face, 12 pixels high, made on first use and owned by the kit.
class KitFonts final : public IKitFonts {
 public:
  HFONT CONTRACT_CALL GetFont(int bold) override;

 private:
  std::once_flag once_;
  FontOwner normal_;
  FontOwner bold_;
};

class KitPictures final : public IKitPictures {
 public:
  KIT_RESERVED(0)
  KIT_RESERVED(1)
  // PNG, BMP and the other formats GDI+ reads; transparent parts take the dialog background colour,
  // since the result is an ordinary bitmap that is drawn without blending.
  HBITMAP CONTRACT_CALL Load(const wchar_t* path) override;
};

}  // namespace skivra
