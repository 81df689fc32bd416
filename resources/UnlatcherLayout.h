#pragma once
// The Unlatcher window's layout: the window and its controls in pixels, with the control numbers
// tests find them by. Only Unlatcher.exe includes it; the texts live with the program.
#include <windows.h>

namespace unlatcher {

enum ControlId : int {
  kPromptLabelId = 1001,
  kPathCaptionId = 1002,
  kPathEditId = 1003,
  kClearButtonId = 1004,
  kUnlockButtonId = 1005,
};

namespace layout {

constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr RECT kWindowRect = {50, 50, 50 + 380, 50 + 182};

struct ControlLayout {
  int id;
  const wchar_t* className;
  DWORD style;
  DWORD exStyle;
  int x, y, width, height;
};

constexpr ControlLayout kControls[] = {
    {kPromptLabelId, L"STATIC", SS_LEFT | SS_NOPREFIX, 0, 16, 16, 336, 24},
    {kPathCaptionId, L"STATIC", SS_LEFT | SS_NOPREFIX, 0, 32, 70, 32, 16},
    {kPathEditId, L"EDIT", ES_LEFT | ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE, 72, 64, 256, 24},
    {kClearButtonId, L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0, 208, 120, 72, 21},
    {kUnlockButtonId, L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0, 288, 120, 72, 21},
};

}  // namespace layout
}  // namespace unlatcher
