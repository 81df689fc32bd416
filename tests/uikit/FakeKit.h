/*
 * Answers the ISkivra interface with canned results, so code under test can run without the
 * suite's kit. A test fills the package through Add, installs the kit, runs the code, then reads
 * the counters and the last picture path. The package and picture objects are members whose
 * addresses are handed out, so the kit must outlive every user of those pointers. XML documents
 * come from COM, which the calling thread must have initialised first.
 */
#pragma once
// An in-process UI kit for tests: XML documents from MSXML (DTDs prohibited, nothing external
// resolved, as the suite's kit makes them), a packaged-file store held in memory and a picture
// loader that records what it was asked for.
#include <windows.h>
#include <msxml2.h>

#include <cwctype>
#include <map>
#include <string>

#include "contracts/Skivra.h"

// Fills one reserved slot of an interface with a method returning 0. Because of the override, a
// number the interface does not declare fails to compile.
#define FAKE_SLOT(n) \
  int CONTRACT_CALL Reserved##n() override { return 0; }

namespace testkit {

// The mingw headers lack these identifiers (or declare them without a definition).
inline const CLSID kClsidDomDocument60 = {0x88d96a05, 0xf192, 0x11d4, {0xa6, 0x5f, 0x00, 0x40, 0x96, 0x32, 0x51, 0xe5}};
inline const CLSID kClsidDomDocument30 = {0xf5078f32, 0xc551, 0x11d3, {0x89, 0xb9, 0x00, 0x00, 0xf8, 0x1f, 0xe2, 0x21}};
inline const IID kIidXmlDomDocument = {0x2933bf81, 0x7b36, 0x11d2, {0xb2, 0x0e, 0x00, 0xc0, 0x4f, 0x98, 0x3e, 0x60}};
inline const IID kIidXmlDomDocument2 = {0x2933bf95, 0x7b36, 0x11d2, {0xb2, 0x0e, 0x00, 0xc0, 0x4f, 0x98, 0x3e, 0x60}};

// On success the caller owns one reference; on failure *out stays null. Any creation failure is
// reported as E_FAIL, whatever COM returned.
inline HRESULT CreateSafeXmlDocument(IXMLDOMDocument** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // setProperty belongs to IXMLDOMDocument2, so that interface is requested first and the plain
  // one only at the end.
  IXMLDOMDocument2* doc = nullptr;
  HRESULT hr = ::CoCreateInstance(kClsidDomDocument60, nullptr, CLSCTX_INPROC_SERVER, kIidXmlDomDocument2,
                                  reinterpret_cast<void**>(&doc));
  // Version 3.0 serves where 6.0 cannot be created.
  if (FAILED(hr))
    hr = ::CoCreateInstance(kClsidDomDocument30, nullptr, CLSCTX_INPROC_SERVER, kIidXmlDomDocument2,
                            reinterpret_cast<void**>(&doc));
  if (FAILED(hr)) return E_FAIL;
  VARIANT on;
  ::VariantInit(&on);
  V_VT(&on) = VT_BOOL;
  // A COM boolean is true as VARIANT_TRUE, which is -1, not 1.
  V_BOOL(&on) = VARIANT_TRUE;
  BSTR name = ::SysAllocString(L"ProhibitDTD");
  doc->setProperty(name, on);
  ::SysFreeString(name);
  doc->put_resolveExternals(VARIANT_FALSE);
  doc->put_validateOnParse(VARIANT_FALSE);
  // QueryInterface adds the caller's reference, so the Release below drops only the local one and
  // the document lives on.
  hr = doc->QueryInterface(kIidXmlDomDocument, reinterpret_cast<void**>(out));
  doc->Release();
  return hr;
}

// Works on its own copy, one UTF-16 unit at a time. FakePackage applies it both when storing and
// when looking up, which makes paths match regardless of case.
inline std::wstring Lower(std::wstring s) {
  for (wchar_t& c : s) c = static_cast<wchar_t>(std::towlower(c));
  return s;
}

class FakePackage : public IKitPackage {
 public:
  FAKE_SLOT(0)
  FAKE_SLOT(1)
  FAKE_SLOT(2)
  FAKE_SLOT(3)
  int CONTRACT_CALL GetPackedSize(int, const wchar_t* path) override {
    auto it = files_.find(Lower(path ? path : L""));
    // 0 means not found, but an empty file gives 0 as well.
    return it == files_.end() ? 0 : static_cast<int>(it->second.size());
  }
  int CONTRACT_CALL ReadPacked(int, const wchar_t* path, void* buffer, int size) override {
    auto it = files_.find(Lower(path ? path : L""));
    // A buffer that is too small is refused before anything is copied; a larger one is accepted.
    if (it == files_.end() || size < static_cast<int>(it->second.size())) return 0;
    // Only successful reads count, so size queries and refused reads leave the number alone.
    ++reads;
    memcpy(buffer, it->second.data(), it->second.size());
    return 1;
  }
  // Adding a path that differs only in case replaces the earlier bytes.
  void Add(const std::wstring& path, const std::string& bytes) { files_[Lower(path)] = bytes; }

  int reads = 0;

 private:
  std::map<std::wstring, std::string> files_;
};

class FakePictures : public IKitPictures {
 public:
  FAKE_SLOT(0)
  FAKE_SLOT(1)
  HBITMAP CONTRACT_CALL Load(const wchar_t* path) override {
    lastPath = path ? path : L"";
    // Every path gets a fresh 1x1 bitmap, whether or not such a file exists. The caller owns the
    // handle.
    return ::CreateBitmap(1, 1, 1, 32, nullptr);
  }
  std::wstring lastPath;
};

class FakeKit : public ISkivra {
 public:
  FAKE_SLOT(0)
  FAKE_SLOT(1)
  int CONTRACT_CALL RegisterPage(HWND) override { return 1; }
  FAKE_SLOT(3)
  int CONTRACT_CALL SkinWindow(HWND, int) override { return 1; }
  int CONTRACT_CALL SetResourceModule(HMODULE module) override {
    resourceModule = module;
    return 1;
  }
  FAKE_SLOT(6)
  IKitLayout* CONTRACT_CALL GetLayout(HWND) override { return nullptr; }
  int CONTRACT_CALL GetSkinObject(HWND, int, IKitSkin** out) override {
    if (out) *out = nullptr;
    return E_FAIL;
  }
  FAKE_SLOT(9)
  FAKE_SLOT(10)
  FAKE_SLOT(11)
  IKitFonts* CONTRACT_CALL GetFonts() override { return nullptr; }
  IKitPictures* CONTRACT_CALL GetPictures() override { return &pictures; }
  int CONTRACT_CALL ShowMessageBox(HWND, const wchar_t*, const wchar_t*, int) override { return IDOK; }
  int CONTRACT_CALL MessageBoxButtons(HWND, const wchar_t*, const wchar_t*, int, const KitButton* buttons,
                                      int) override {
    // Behaves as if the user pressed the first button.
    return buttons ? buttons[0].id : IDCANCEL;
  }
  FAKE_SLOT(16)
  FAKE_SLOT(17)
  FAKE_SLOT(18)
  FAKE_SLOT(19)
  FAKE_SLOT(20)
  IKitImage* CONTRACT_CALL CreateImage() override { return nullptr; }
  void CONTRACT_CALL ReleaseImage(IKitImage** image) override {
    // CreateImage hands out nothing, so clearing the caller's pointer is all there is to do.
    if (image) *image = nullptr;
  }
  FAKE_SLOT(23)
  FAKE_SLOT(24)
  FAKE_SLOT(25)
  FAKE_SLOT(26)
  IKitPackage* CONTRACT_CALL GetPackage() override { return &package; }
  FAKE_SLOT(28)
  FAKE_SLOT(29)
  HRESULT CONTRACT_CALL CreateXmlDocument(IXMLDOMDocument** out) override {
    // Counted before the attempt, so a failed creation is included.
    ++documentsCreated;
    return CreateSafeXmlDocument(out);
  }

  FakePackage package;
  FakePictures pictures;
  HMODULE resourceModule = nullptr;
  int documentsCreated = 0;
};

}  // namespace testkit
