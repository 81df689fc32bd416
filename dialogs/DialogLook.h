#pragma once
// What the secondary dialogs ask of the UI kit and of the UI configuration to look the part: kit
// layout anchors, skinning, the kit's per-window settings objects, and the configured size, caption
// and texts. Without the kit every kit step is skipped; a missing configuration entry gives an
// empty text and leaves the window's size alone.
#include <windows.h>

#include <initializer_list>
#include <string>

#include "contracts/Skivra.h"
#include "services/SuiteServices.h"
#include "uikit/UIConfig.h"

namespace dialogs {

// Kind of the kit's settings object of a window (colours and control settings).
constexpr int kKitSettings = 10000;

struct ControlAnchor {
  int id;
  int flags;  // 1 follow width, 2 follow height, 4 keep the right distance, 8 keep the bottom distance
};

// Registers controls of `dialog` with the kit's layout, so that they follow the dialog's size.
void AnchorControls(HWND dialog, std::initializer_list<ControlAnchor> anchors);

// Hands a window to the kit for skinning (a dialog itself as kind 0).
void SkinWithKit(HWND window, int kind);

// Calls `apply` (IKitSkin*) with the kit's settings object of `window`, when the kit has one.
template <typename Apply>
void WithKitSettings(HWND window, Apply&& apply) {
  ISkivra* kit = services::Kit();
  IKitSkin* skin = nullptr;
  if (kit && window && kit->GetSkinObject(window, kKitSettings, &skin) == 0 && skin) apply(skin);
}

// Resizes `window` to the width and height of the configuration's window entry `name`, keeping its
// top-left corner, when both are positive.
void ApplyConfiguredSize(HWND window, const UIConfig& config, const wchar_t* name);

// Moves `dialog` so that it is centred over `anchor`'s window, then as little as needed to lie wholly
// in the work area of the anchor's monitor (the left and top edges win when it is too big for it).
// Without an anchor it is centred in the work area of its own monitor.
void CentreOver(HWND dialog, HWND anchor);

// A configured text or window caption; empty when the configuration lacks it.
std::wstring ConfigText(const UIConfig& config, const wchar_t* name);
std::wstring ConfigCaption(const UIConfig& config, const wchar_t* name);

}  // namespace dialogs
