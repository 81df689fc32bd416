#pragma once
// The kit's image object: a picture, optionally a strip of equally wide states side by side.
#include <memory>

#include "contracts/Skivra.h"
#include "suite/skivra/Picture.h"
#include "suite/skivra/Reserved.h"

namespace skivra {

class KitImage final : public IKitImage {
 public:
  int CONTRACT_CALL IsEmpty() override;
  // The size of the whole picture (all states of a strip).
  int CONTRACT_CALL GetSize(SIZE* out) override;
  KIT_RESERVED(2)
  // flags are not used: a picture from a file is one state.
  int CONTRACT_CALL LoadFile(const wchar_t* path, int flags) override;
  // Draws at (x, y) in the picture's own size, clipped to bounds when given (the device context's
  // clipping is restored afterwards). A picture loaded without a state width has only state 0.
  int CONTRACT_CALL DrawImageState(HDC dc, const RECT* bounds, int x, int y, int state) override;
  int CONTRACT_CALL DrawClipped(HDC dc, const RECT* bounds, int x, int y, int width) override;
  KIT_RESERVED(6)
  int CONTRACT_CALL LoadResource(HMODULE module, int id, const wchar_t* type, int stateWidth) override;

 private:
  struct Columns {
    int first;
    int count;
  };
  int StateCount() const;
  // The columns of a state, or a count of 0 when there is no such state.
  Columns StateColumns(int state) const;

  std::unique_ptr<Picture> picture_;
  int stateWidth_ = 0;
};

}  // namespace skivra
