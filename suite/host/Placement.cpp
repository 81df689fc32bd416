/*
 * Carries the main window's normal rectangle and maximized flag to and from the settings file, and
 * refuses a stored rectangle that is incomplete, too small or on no monitor.
 */
#include "suite/host/Placement.h"

#include <climits>
#include <string>

namespace {

constexpr int kMinWidth = 200;
constexpr int kMinHeight = 150;

// Reads text rather than a number so that an absent key differs from a stored 0. The flag is only
// ever lowered, which lets one variable collect the outcome of several reads.
int ReadInt(const std::wstring& file, const wchar_t* key, bool* found) {
  constexpr int kMissing = INT_MIN;
  wchar_t text[32] = {};
  GetPrivateProfileStringW(L"Window", key, L"", text, 32, file.c_str());
  if (!*text) {
    *found = false;
    return kMissing;
  }
  return _wtoi(text);
}

void WriteInt(const std::wstring& file, const wchar_t* key, int value) {
  WritePrivateProfileStringW(L"Window", key, std::to_wstring(value).c_str(), file.c_str());
}

}  // namespace

bool RestorePlacement(HWND window, const std::wstring& file, bool* maximized) {
  bool found = true;
  RECT r{ReadInt(file, L"Left", &found), ReadInt(file, L"Top", &found), ReadInt(file, L"Right", &found),
         ReadInt(file, L"Bottom", &found)};
  *maximized = ReadInt(file, L"Maximized", &found) != 0;
  // A placement from another screen layout (or a damaged file) must not put the window out of reach.
  if (!found || r.right - r.left < kMinWidth || r.bottom - r.top < kMinHeight ||
      !MonitorFromRect(&r, MONITOR_DEFAULTTONULL))
    return false;
  WINDOWPLACEMENT placement{sizeof placement};
  // Keeps the window hidden while its rectangle is set; showing it is left to the caller.
  placement.showCmd = SW_HIDE;
  placement.rcNormalPosition = r;
  return SetWindowPlacement(window, &placement) != FALSE;
}

void SavePlacement(HWND window, const std::wstring& file) {
  WINDOWPLACEMENT placement{sizeof placement};
  if (!GetWindowPlacement(window, &placement)) return;
  // The normal position is the restored rectangle even while the window is maximized or minimized,
  // so those states do not overwrite the usual size.
  const RECT& r = placement.rcNormalPosition;
  WriteInt(file, L"Left", r.left);
  WriteInt(file, L"Top", r.top);
  WriteInt(file, L"Right", r.right);
  WriteInt(file, L"Bottom", r.bottom);
  WriteInt(file, L"Maximized", placement.showCmd == SW_SHOWMAXIMIZED ? 1 : 0);
}
