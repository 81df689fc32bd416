#pragma once
// Exports of Skivra.dll beside its three entry points, for tests: what the kit was told about a window.
// The suite's own modules never call them.
#include <windows.h>

struct SkivraWindowRecord {
  int registeredPage;  // RegisterPage was called with the window
  int skinKind;        // the kind of the last SkinWindow call for it, -1 none
  int skinCalls;       // how many SkinWindow calls it had
  // The window's kind-10000 object: -1 where it was not told a value or flag.
  int hasSettings;
  int value;
  int flag;
  int hasColour;
  COLORREF colour;
  int hasMargins;
  int margins[4];
  // The window's kind-10701 object.
  int hasRichTitle;
  int richMode;
};

// Nonzero when the kit has anything on the window; out is filled in either case.
using SkivraQueryWindowFn = int(__stdcall*)(HWND window, SkivraWindowRecord* out);
// The module handed over by SetResourceModule, or null.
using SkivraQueryResourceModuleFn = HMODULE(__stdcall*)();
