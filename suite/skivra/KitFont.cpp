#include "suite/skivra/KitFont.h"

#include "suite/skivra/Owners.h"

namespace skivra {

HFONT CreateKitFont(int pixelHeight, bool bold, bool underline) {
  // A negative height asks for the character height, which is what a pixel size means to a designer.
  return CreateFontW(-pixelHeight, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, underline ? TRUE : FALSE,
                     FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH | FF_DONTCARE, kFaceName);
}

int PointsToPixels(HDC dc, int points) {
  int dpi = 96;
  if (dc) {
    dpi = GetDeviceCaps(dc, LOGPIXELSY);
  } else {
    WindowDc screen(nullptr);
    if (screen.get()) dpi = GetDeviceCaps(screen.get(), LOGPIXELSY);
  }
  if (dpi <= 0) dpi = 96;
  return MulDiv(points, dpi, 72);
}

}  // namespace skivra
