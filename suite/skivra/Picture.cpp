/*
 * Turns encoded pictures into 32-bit premultiplied pixels and draws them. A resource is copied
 * into a stream, and streams and files are decoded by GDI+. Both paths end in FromGdiplusBitmap,
 * which copies the pixels into a DIB section that the Picture owns, so nothing of GDI+ is held
 * afterwards. Draw blends that DIB onto a device context, while CreateOpaqueBitmap mixes the same
 * pixels with a colour for callers that cannot blend.
 */
#include "suite/skivra/Picture.h"

#include <gdiplus.h>

#include <cstring>
#include <mutex>

namespace skivra {
namespace gp = Gdiplus::DllExports;
namespace {

// GDI+ is started on first use and never shut down: shutting it down is not allowed while the
// loader lock is held, and the kit stays loaded for the life of the process.
bool GdiplusReady() {
  // The outcome of the first call is kept, so a failed start is not tried again and later calls
  // return false too.
  static std::once_flag once;
  static bool ready = false;
  std::call_once(once, [] {
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartupInput input;
    ready = Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
  });
  return ready;
}

// Disposes of the decoded bitmap on each way out of a loader, including the early returns.
class GdiplusImage {
 public:
  ~GdiplusImage() {
    if (bitmap_) gp::GdipDisposeImage(bitmap_);
  }
  Gdiplus::GpBitmap** put() { return &bitmap_; }
  Gdiplus::GpBitmap* get() const { return bitmap_; }

 private:
  Gdiplus::GpBitmap* bitmap_ = nullptr;
};

// Declare it before whatever selects objects into it: locals are destroyed in reverse order, so
// the selection ends before the DC is deleted.
class MemoryDc {
 public:
  explicit MemoryDc(HDC like) : dc_(CreateCompatibleDC(like)) {}
  ~MemoryDc() {
    if (dc_) DeleteDC(dc_);
  }
  MemoryDc(const MemoryDc&) = delete;
  MemoryDc& operator=(const MemoryDc&) = delete;
  HDC get() const { return dc_; }

 private:
  HDC dc_;
};

// The pixel memory returned through bits belongs to the bitmap and goes away with it. At 32 bits a
// row needs no padding, so pixel (col, row) is at index row * width + col.
HBITMAP CreateTopDownDib(int width, int height, void** bits) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  // A negative height puts the top row first in memory.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits, nullptr, 0);
}

}  // namespace

std::unique_ptr<Picture> Picture::FromGdiplusBitmap(void* source) {
  auto* bitmap = static_cast<Gdiplus::GpBitmap*>(source);
  UINT width = 0, height = 0;
  if (gp::GdipGetImageWidth(bitmap, &width) != Gdiplus::Ok || gp::GdipGetImageHeight(bitmap, &height) != Gdiplus::Ok)
    return nullptr;
  // The limit also keeps the arithmetic in range: 16384 * 16384 is 268435456 pixels, which fits an
  // int, and four bytes for each make 1 GiB.
  if (width == 0 || height == 0 || width > 16384 || height > 16384) return nullptr;

  Gdiplus::GpRect rect(0, 0, static_cast<INT>(width), static_cast<INT>(height));
  Gdiplus::BitmapData data{};
  // GDI+ converts to straight-alpha ARGB here, whatever format the picture had. Once this succeeds
  // the bits must be unlocked, so a failure to make the DIB below does not return early.
  if (gp::GdipBitmapLockBits(bitmap, &rect, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) != Gdiplus::Ok)
    return nullptr;

  std::unique_ptr<Picture> picture(new Picture);
  void* bits = nullptr;
  picture->bitmap_.reset(CreateTopDownDib(static_cast<int>(width), static_cast<int>(height), &bits));
  if (picture->bitmap_) {
    auto* out = static_cast<uint32_t*>(bits);
    for (UINT row = 0; row < height; ++row) {
      // Stride counts bytes, not pixels, so the row offset is added to a byte pointer before the
      // cast.
      const auto* in = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(data.Scan0) + row * data.Stride);
      for (UINT col = 0; col < width; ++col) {
        // AlphaBlend with per-pixel alpha wants premultiplied colours.
        uint32_t p = in[col];
        uint32_t a = p >> 24;
        // Each colour is scaled by its alpha, rounding down. For 0x80FF4000, a is 128, so r = 255
        // * 128 / 255 = 128, g = 64 * 128 / 255 = 32 and b = 0, which gives 0x80802000.
        uint32_t r = ((p >> 16) & 0xFF) * a / 255, g = ((p >> 8) & 0xFF) * a / 255, b = (p & 0xFF) * a / 255;
        out[row * width + col] = (a << 24) | (r << 16) | (g << 8) | b;
      }
    }
    // This points into the DIB's own memory, so it is valid just as long as bitmap_ holds that
    // bitmap.
    picture->pixels_ = out;
    picture->width_ = static_cast<int>(width);
    picture->height_ = static_cast<int>(height);
  }
  gp::GdipBitmapUnlockBits(bitmap, &data);
  return picture->bitmap_ ? std::move(picture) : nullptr;
}

std::unique_ptr<Picture> Picture::FromFile(const wchar_t* path) {
  if (!path || !*path || !GdiplusReady()) return nullptr;
  if (GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) return nullptr;
  GdiplusImage image;
  if (gp::GdipCreateBitmapFromFile(path, image.put()) != Gdiplus::Ok) return nullptr;
  // The pixels are copied before image is disposed of, and disposing of it ends GDI+'s hold on the
  // file.
  return FromGdiplusBitmap(image.get());
}

std::unique_ptr<Picture> Picture::FromStream(IStream* stream) {
  if (!stream || !GdiplusReady()) return nullptr;
  GdiplusImage image;
  if (gp::GdipCreateBitmapFromStream(stream, image.put()) != Gdiplus::Ok) return nullptr;
  return FromGdiplusBitmap(image.get());
}

std::unique_ptr<Picture> Picture::FromResource(HMODULE module, int id, const wchar_t* type) {
  if (!type) return nullptr;
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), type);
  if (!found) return nullptr;
  DWORD size = SizeofResource(module, found);
  // Resource memory belongs to the module, so it is not freed here.
  HGLOBAL loaded = LoadResource(module, found);
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (!bytes || size == 0) return nullptr;

  // The decoder reads through a stream; the stream owns its copy of the bytes and frees it.
  HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!copy) return nullptr;
  void* target = GlobalLock(copy);
  if (!target) {
    // Until a stream has taken the block over, each failure path has to free it.
    GlobalFree(copy);
    return nullptr;
  }
  std::memcpy(target, bytes, size);
  GlobalUnlock(copy);
  ComRef<IStream> stream;
  // TRUE passes the block to the stream on success. On failure it still belongs to this method.
  if (FAILED(CreateStreamOnHGlobal(copy, TRUE, stream.put()))) {
    GlobalFree(copy);
    return nullptr;
  }
  // GDI+ may read from the stream as long as its bitmap exists. FromStream disposes of that bitmap
  // before it returns, so the stream outlives it.
  return FromStream(stream.get());
}

bool Picture::Draw(HDC dc, int sourceX, int columns, int x, int y, const RECT* clip) const {
  if (!dc || columns <= 0) return false;
  MemoryDc source(dc);
  if (!source.get()) return false;
  SelectObjectScope selected(source.get(), bitmap_.get());
  // Undoes the clipping below, so the caller's DC comes back with the clip region it had.
  SavedDcState saved(dc);
  if (clip) IntersectClipRect(dc, clip->left, clip->top, clip->right, clip->bottom);
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  // Source and target sizes are equal, so nothing is stretched. AlphaBlend fails when the columns
  // reach outside the bitmap, and the caller then gets false.
  return AlphaBlend(dc, x, y, columns, height_, source.get(), sourceX, 0, columns, height_, blend) != FALSE;
}

HBITMAP Picture::CreateOpaqueBitmap(COLORREF background) const {
  void* bits = nullptr;
  HBITMAP bitmap = CreateTopDownDib(width_, height_, &bits);
  if (!bitmap) return nullptr;
  auto* out = static_cast<uint32_t*>(bits);
  uint32_t br = GetRValue(background), bg = GetGValue(background), bb = GetBValue(background);
  for (int i = 0; i < width_ * height_; ++i) {
    uint32_t p = pixels_[i];
    uint32_t inverse = 255 - (p >> 24);
    // The picture's colour is already multiplied by alpha, so just the background is scaled.
    // 0x80802000 over white has inverse 127, giving r = 128 + 127 = 255, g = 32 + 127 = 159 and b
    // = 127. A premultiplied colour is at most its alpha, so no sum passes 255 and spills into the
    // next channel.
    uint32_t r = ((p >> 16) & 0xFF) + br * inverse / 255;
    uint32_t g = ((p >> 8) & 0xFF) + bg * inverse / 255;
    uint32_t b = (p & 0xFF) + bb * inverse / 255;
    out[i] = 0xFF000000u | (r << 16) | (g << 8) | b;
  }
  return bitmap;
}

}  // namespace skivra
