/*
 * Serves the kit's two shared fonts and loads picture files as opaque bitmaps, using Picture for
 * the decoding.
 */
#include "suite/skivra/Providers.h"

#include "suite/skivra/KitFont.h"
#include "suite/skivra/KitPaths.h"
#include "suite/skivra/Picture.h"

namespace skivra {

// Both fonts are made together under call_once, so threads may race to the first call. Callers
// must not delete the result.
HFONT KitFonts::GetFont(int bold) {
  std::call_once(once_, [this] {
    normal_.reset(CreateKitFont(kStandardPixels, false));
    bold_.reset(CreateKitFont(kStandardPixels, true));
  });
  return bold ? bold_.get() : normal_.get();
}

HBITMAP KitPictures::Load(const wchar_t* path) {
  std::wstring resolved = ResolveConfigPath(path);
  auto picture = Picture::FromFile(resolved.c_str());
  // The background colour is mixed in now, so a later change of system colours does not reach this
  // bitmap. The caller owns it.
  return picture ? picture->CreateOpaqueBitmap(GetSysColor(COLOR_BTNFACE)) : nullptr;
}

}  // namespace skivra
