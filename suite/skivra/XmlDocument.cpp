#include "suite/skivra/XmlDocument.h"

#include "suite/skivra/Owners.h"

namespace skivra {
namespace {

// mingw's headers lack these (or they do not link), so they are spelled out here.
const CLSID kDomDocument60 = {0x88d96a05, 0xf192, 0x11d4, {0xa6, 0x5f, 0x00, 0x40, 0x96, 0x32, 0x51, 0xe5}};
const CLSID kDomDocument30 = {0xf5078f32, 0xc551, 0x11d3, {0x89, 0xb9, 0x00, 0x00, 0xf8, 0x1f, 0xe2, 0x21}};
const IID kIXMLDOMDocument2 = {0x2933bf95, 0x7b36, 0x11d2, {0xb2, 0x0e, 0x00, 0xc0, 0x4f, 0x98, 0x3e, 0x60}};

// Deeper documents than this are refused; the suite's files are a handful of levels deep.
constexpr long kMaxElementDepth = 256;

class Bstr {
 public:
  explicit Bstr(const wchar_t* text) : text_(SysAllocString(text)) {}
  ~Bstr() { SysFreeString(text_); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  BSTR get() const { return text_; }

 private:
  BSTR text_;
};

void SetBoolProperty(IXMLDOMDocument2* doc, const wchar_t* name, bool value) {
  Bstr property(name);
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BOOL;
  v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  doc->setProperty(property.get(), v);  // a version that does not know the property keeps its default
}

void SetLongProperty(IXMLDOMDocument2* doc, const wchar_t* name, long value) {
  Bstr property(name);
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = value;
  doc->setProperty(property.get(), v);
}

HRESULT CreateDocument(IXMLDOMDocument2** out) {
  HRESULT hr = CoCreateInstance(kDomDocument60, nullptr, CLSCTX_INPROC_SERVER, kIXMLDOMDocument2,
                                reinterpret_cast<void**>(out));
  if (SUCCEEDED(hr)) return hr;
  return CoCreateInstance(kDomDocument30, nullptr, CLSCTX_INPROC_SERVER, kIXMLDOMDocument2,
                          reinterpret_cast<void**>(out));
}

}  // namespace

HRESULT CreateSafeXmlDocument(IXMLDOMDocument** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  ComRef<IXMLDOMDocument2> doc;
  HRESULT hr = CreateDocument(doc.put());
  if (hr == CO_E_NOTINITIALIZED) {
    // A caller that never initialised COM on this thread still gets a document: the thread joins a
    // single-threaded apartment, which is what a user-interface thread needs anyway.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    hr = CreateDocument(doc.put());
  }
  if (FAILED(hr)) return hr;

  doc->put_resolveExternals(VARIANT_FALSE);
  doc->put_validateOnParse(VARIANT_FALSE);
  SetBoolProperty(doc.get(), L"ProhibitDTD", true);
  SetBoolProperty(doc.get(), L"ResolveExternals", false);
  SetBoolProperty(doc.get(), L"AllowDocumentFunction", false);
  SetBoolProperty(doc.get(), L"AllowXsltScript", false);
  SetLongProperty(doc.get(), L"MaxElementDepth", kMaxElementDepth);

  // The document interface is the first base of the version-2 interface: the same object pointer.
  *out = doc.detach();
  return S_OK;
}

}  // namespace skivra
