#pragma once
// The caption object of the suite's picture buttons: a text laid out in a rectangle of the button,
// drawn in the kit's bold font, and offered as a tip when it does not fit.
#include <string>

#include "contracts/Skivra.h"
#include "suite/skivra/Reserved.h"

namespace skivra {

class KitCaption final : public IKitCaption {
 public:
  explicit KitCaption(IKitFonts* fonts) : fonts_(fonts) {}

  void CONTRACT_CALL Release() override;
  int CONTRACT_CALL Attach(HWND window) override;
  int CONTRACT_CALL SetRect(int left, int top, int right, int bottom) override;
  KIT_RESERVED(3)
  KIT_RESERVED(4)
  KIT_RESERVED(5)
  int CONTRACT_CALL SetCaption(const wchar_t* text) override;
  KIT_RESERVED(7)
  // Draws the caption centred in its rectangle; out receives the rectangle the text covers.
  // The three numbers the buttons pass (4, 4, 101) select this one look and are not otherwise used.
  int CONTRACT_CALL Draw(RECT* out, HDC dc, int a, int b, int c) override;
  KIT_RESERVED(9)
  KIT_RESERVED(10)
  KIT_RESERVED(11)
  KIT_RESERVED(12)
  KIT_RESERVED(13)
  KIT_RESERVED(14)
  KIT_RESERVED(15)
  // The caption, when the point lies in the rectangle and the caption is too wide for it.
  int CONTRACT_CALL TipAt(int x, int y, wchar_t* buffer, int capacity) override;

 private:
  ~KitCaption() = default;
  SIZE MeasureText(HDC dc) const;

  IKitFonts* fonts_;
  HWND window_ = nullptr;
  RECT rect_{};
  std::wstring text_;
};

}  // namespace skivra
