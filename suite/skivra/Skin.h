#pragma once
// Per-window skin objects, one per (window, kind), owned by the window:
//  kind 10000 keeps a window's or control's settings and applies the colour where it means something
//  (list and tree backgrounds, a window's background);
//  kind 10701 is the rich title of a static: with value 1 it paints its text with the kit's inline
//  marks (see Marks.h), while its window text is the same text without marks.
#include <string>

#include "contracts/Skivra.h"
#include "suite/skivra/Attachment.h"
#include "suite/skivra/MarkedText.h"
#include "suite/skivra/Owners.h"
#include "suite/skivra/Reserved.h"

namespace skivra {

inline constexpr int kSkinSettings = 10000;
inline constexpr int kSkinRichTitle = 10701;

// What a skin object was told, for the kit's query export.
struct SkinState {
  int value = -1;
  int flag = -1;
  COLORREF colour = 0;
  bool hasColour = false;
  int margins[4] = {};
  bool hasMargins = false;
};

class SkinObject : public IKitSkin, protected Attachment {
 public:
  // The object of that kind for the window, made on first request; null for a kind the kit lacks.
  static SkinObject* For(HWND window, int kind);
  static const SkinObject* Find(HWND window, int kind);

  KIT_RESERVED(0)
  KIT_RESERVED(1)
  KIT_RESERVED(2)
  int CONTRACT_CALL SetValue(int value) override;
  KIT_RESERVED(4)
  int CONTRACT_CALL SetText(const wchar_t* text) override;
  KIT_RESERVED(6)
  KIT_RESERVED(7)
  KIT_RESERVED(8)
  KIT_RESERVED(9)
  KIT_RESERVED(10)
  int CONTRACT_CALL SetFlag(int flag) override;
  KIT_RESERVED(12)
  int CONTRACT_CALL SetColour(COLORREF colour) override;
  KIT_RESERVED(14)
  KIT_RESERVED(15)
  KIT_RESERVED(16)
  int CONTRACT_CALL SetMargins(int a, int b, int c, int d) override;

  const SkinState& state() const { return state_; }

 protected:
  SkinObject(HWND window, int kind) : Attachment(window, static_cast<UINT_PTR>(kind)) {}
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override { return Default(message, wParam, lParam); }

  SkinState state_;

 private:
  friend class Attachment;
};

class SkinSettings final : public SkinObject {
 public:
  int CONTRACT_CALL SetColour(COLORREF colour) override;

 private:
  friend class SkinObject;
  friend class Attachment;
  explicit SkinSettings(HWND window) : SkinObject(window, kSkinSettings) {}
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  BrushOwner background_;
};

class RichTitle final : public SkinObject {
 public:
  int CONTRACT_CALL SetValue(int value) override;
  int CONTRACT_CALL SetText(const wchar_t* text) override;
  bool rich() const { return rich_; }

 private:
  friend class SkinObject;
  friend class Attachment;
  explicit RichTitle(HWND window) : SkinObject(window, kSkinRichTitle) {}
  void OnAttached() override;
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void Paint(HDC dc);

  bool rich_ = false;
  bool settingText_ = false;
  MarkedText text_;
};

}  // namespace skivra
