#pragma once
// Shared pieces of the resource and configuration tests: paths into the built suite, the localised
// resource module loaded as data, the "HyperLink" class the templates need, and PNG decoding.
#include <windows.h>
#include <objidl.h>
#include <shlwapi.h>
#include <gdiplus.h>

#include <cstdint>
#include <string>
#include <vector>

#include "framework/ComPtr.h"
#include "framework/Handles.h"

namespace restest {

inline std::wstring SuitePath(const wchar_t* relative) { return std::wstring(TEST_SUITE_DIR) + L"\\" + relative; }
inline std::wstring SourcePath(const wchar_t* relative) {
  return std::wstring(TEST_SOURCE_DIR) + L"\\" + relative;
}

// UTF-8 for test messages (msvcrt's %ls stops at the first non-ASCII character).
inline std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

inline std::vector<uint8_t> ReadFileBytes(const std::wstring& path) {
  fw::FileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  std::vector<uint8_t> bytes;
  if (!file) return bytes;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.get(), &size)) return bytes;
  bytes.resize(static_cast<size_t>(size.QuadPart));
  DWORD read = 0;
  if (!bytes.empty() && (!ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) ||
                         read != bytes.size()))
    bytes.clear();
  return bytes;
}

// The localised resource module, mapped as data the way the page maps it: no code of it runs.
inline std::wstring LangModulePath() { return SuitePath(L"lang\\chs\\Brambix.dll"); }
inline std::wstring EnglishModulePath() { return SuitePath(L"lang\\enu\\res\\Brambix.dll"); }
inline fw::Module LoadDataModule(const std::wstring& path) {
  return fw::Module(LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
}
inline fw::Module LoadLangModule() { return LoadDataModule(LangModulePath()); }

// The templates use the window class "HyperLink", which the suite's UI kit registers as a global
// class when it is loaded. Prefer the real kit; when it is not built (or registers nothing), a plain
// global class of the test stands in, so that the templates can be checked on their own.
inline const wchar_t* EnsureHyperLinkClass() {
  static fw::Module kit(LoadLibraryW(SuitePath(L"Skivra.dll").c_str()));
  WNDCLASSEXW info{sizeof info};
  if (GetClassInfoExW(GetModuleHandleW(nullptr), L"HyperLink", &info)) return kit ? L"Skivra.dll" : L"test";
  WNDCLASSEXW wc{sizeof wc};
  wc.style = CS_GLOBALCLASS;
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_HAND);
  wc.lpszClassName = L"HyperLink";
  RegisterClassExW(&wc);
  return L"test";
}

// GDI+ for the lifetime of a test.
class GdiPlus {
 public:
  GdiPlus() {
    Gdiplus::GdiplusStartupInput input;
    ok_ = Gdiplus::GdiplusStartup(&token_, &input, nullptr) == Gdiplus::Ok;
  }
  ~GdiPlus() {
    if (ok_) Gdiplus::GdiplusShutdown(token_);
  }
  GdiPlus(const GdiPlus&) = delete;
  GdiPlus& operator=(const GdiPlus&) = delete;
  bool ok() const { return ok_; }

 private:
  ULONG_PTR token_ = 0;
  bool ok_ = false;
};

// A decoded picture: its size and its pixels as ARGB, row by row.
struct Picture {
  bool ok = false;
  UINT width = 0, height = 0;
  std::vector<uint32_t> argb;
  uint32_t At(UINT x, UINT y) const { return argb[static_cast<size_t>(y) * width + x]; }
  static uint8_t Alpha(uint32_t c) { return static_cast<uint8_t>(c >> 24); }
};

inline Picture DecodePicture(Gdiplus::Bitmap& bitmap) {
  Picture p;
  if (bitmap.GetLastStatus() != Gdiplus::Ok) return p;
  p.width = bitmap.GetWidth();
  p.height = bitmap.GetHeight();
  p.argb.resize(static_cast<size_t>(p.width) * p.height);
  for (UINT y = 0; y < p.height; ++y)
    for (UINT x = 0; x < p.width; ++x) {
      Gdiplus::Color c;
      bitmap.GetPixel(static_cast<INT>(x), static_cast<INT>(y), &c);
      p.argb[static_cast<size_t>(y) * p.width + x] = c.GetValue();
    }
  p.ok = true;
  return p;
}

// Decodes PNG (or any GDI+ format) bytes held in memory, as the UI kit does with a module resource.
inline Picture DecodePicture(const void* data, size_t size) {
  auto stream = fw::ComPtr<IStream>::Attach(SHCreateMemStream(static_cast<const BYTE*>(data), static_cast<UINT>(size)));
  if (!stream) return {};
  Gdiplus::Bitmap bitmap(stream.get());
  return DecodePicture(bitmap);
}

inline Picture DecodePictureFile(const std::wstring& path) {
  Gdiplus::Bitmap bitmap(path.c_str());
  return DecodePicture(bitmap);
}

}  // namespace restest
