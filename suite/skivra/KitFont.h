#pragma once
// The kit's one type face and how its fonts are made.
#include <windows.h>

namespace skivra {

// The face the suite's dialogs name; Chinese systems have it, and our Wine prefix maps it to a CJK
// face through the font substitutes.
inline constexpr wchar_t kFaceName[] = L"宋体";
// The kit's standard fonts are 12 pixels high (9 points at 96 dots per inch).
inline constexpr int kStandardPixels = 12;

HFONT CreateKitFont(int pixelHeight, bool bold, bool underline = false);
// The pixel height of a size in points on the given device (the screen when dc is null).
int PointsToPixels(HDC dc, int points);

}  // namespace skivra
