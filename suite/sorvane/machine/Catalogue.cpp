/*
 * Reads an XML list of known plug-ins into three in-memory indexes and answers lookups from them.
 * Load takes the file through a fixed order of steps: size check, read, decoding, refusal of a
 * DTD, removal of the XML declaration, then Parse. Parse hands the text to MSXML and stores a
 * Rating under the class id, file name and value name of a plug-in element. Folded is applied both
 * when a key is stored and when it is looked up, so the two sides must change together.
 */
#include "suite/sorvane/machine/Catalogue.h"

#include <windows.h>
#include <msxml2.h>

#include "suite/common/StandIn.h"

namespace sorvane::machine {
namespace {

// mingw's headers lack these (or they do not link).
const CLSID kDomDocument60 = {0x88d96a05, 0xf192, 0x11d4, {0xa6, 0x5f, 0x00, 0x40, 0x96, 0x32, 0x51, 0xe5}};
const CLSID kDomDocument30 = {0xf5078f32, 0xc551, 0x11d3, {0x89, 0xb9, 0x00, 0x00, 0xf8, 0x1f, 0xe2, 0x21}};
const IID kIXMLDOMDocument2 = {0x2933bf95, 0x7b36, 0x11d2, {0xb2, 0x0e, 0x00, 0xc0, 0x4f, 0x98, 0x3e, 0x60}};
const IID kIXMLDOMElement = {0x2933bf86, 0x7b36, 0x11d2, {0xb2, 0x0e, 0x00, 0xc0, 0x4f, 0x98, 0x3e, 0x60}};

// The limit is 16 x 1,048,576 = 16,777,216 bytes, and a file of exactly that size passes. It also
// keeps the size within the DWORD that ReadFile takes.
constexpr size_t kMaxCatalogueBytes = 16u << 20;

// Owns one COM reference and releases it on leaving scope. put and putVoid hand out the raw slot
// without releasing what it holds, so use them only while the wrapper is empty.
template <typename T>
class Com {
 public:
  Com() = default;
  ~Com() {
    if (p_) p_->Release();
  }
  Com(const Com&) = delete;
  Com& operator=(const Com&) = delete;
  T** put() { return &p_; }
  void** putVoid() { return reinterpret_cast<void**>(&p_); }
  T* operator->() const { return p_; }
  T* get() const { return p_; }

 private:
  T* p_ = nullptr;
};

class Bstr {
 public:
  explicit Bstr(const std::wstring& text) : text_(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
  Bstr() = default;
  ~Bstr() { SysFreeString(text_); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  BSTR get() const { return text_; }

 private:
  BSTR text_ = nullptr;
};

// COM for the reading thread, undone when it was this object that joined the apartment.
class Apartment {
 public:
  Apartment() : hr_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~Apartment() {
    // S_FALSE, returned when the thread had already joined, counts as success too and needs its
    // own CoUninitialize. A thread in another apartment mode gets a failure, and its COM must be
    // left alone.
    if (SUCCEEDED(hr_)) CoUninitialize();
  }
  Apartment(const Apartment&) = delete;
  Apartment& operator=(const Apartment&) = delete;

 private:
  HRESULT hr_;
};

// The bytes FF FE mark UTF-16 little-endian, the layout of wchar_t on Windows: FF FE 41 00 becomes
// "A", and the division drops an odd last byte. Text without that mark is taken as UTF-8.
std::wstring Decode(const std::string& bytes) {
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE)
    return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
  return standin::FromUtf8(bytes);
}

// The parser is never shown a declaration of its own: a DTD (and so every entity and external
// reference) is refused before it, since ProhibitDTD is not honoured everywhere.
bool HasDtd(const std::wstring& text) {
  // Folding first catches every mix of case. The whole text is searched, so either word inside an
  // XML comment gets the file refused as well.
  std::wstring folded = Folded(text);
  return folded.find(L"<!doctype") != std::wstring::npos || folded.find(L"<!entity") != std::wstring::npos;
}

// The text is handed over already decoded; a declaration naming another encoding would confuse it.
std::wstring WithoutDeclaration(const std::wstring& text) {
  // White space and a byte order mark may come before the declaration. Text with no declaration,
  // or an unclosed one, is returned whole.
  size_t start = text.find_first_not_of(L" \t\r\n\xFEFF");
  if (start == std::wstring::npos || text.compare(start, 5, L"<?xml") != 0) return text;
  size_t end = text.find(L"?>", start);
  return end == std::wstring::npos ? text : text.substr(end + 2);
}

// The result is ignored, so a parser that does not know the property still loads the text.
void SetProperty(IXMLDOMDocument2* doc, const wchar_t* name, bool value) {
  Bstr property(name);
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BOOL;
  v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  doc->setProperty(property.get(), v);
}

// Falls back to MSXML 3 where version 6 cannot be created. Both are asked for the same interface,
// so Parse need not know which one it got.
HRESULT CreateDocument(IXMLDOMDocument2** out) {
  HRESULT hr = CoCreateInstance(kDomDocument60, nullptr, CLSCTX_INPROC_SERVER, kIXMLDOMDocument2,
                                reinterpret_cast<void**>(out));
  if (SUCCEEDED(hr)) return hr;
  return CoCreateInstance(kDomDocument30, nullptr, CLSCTX_INPROC_SERVER, kIXMLDOMDocument2,
                          reinterpret_cast<void**>(out));
}

// A missing attribute and an empty one both come back as an empty string. VariantClear frees the
// BSTR that getAttribute allocated.
std::wstring Attribute(IXMLDOMElement* element, const wchar_t* name) {
  Bstr attribute(name);
  VARIANT value;
  VariantInit(&value);
  std::wstring text;
  if (element->getAttribute(attribute.get(), &value) == S_OK && value.vt == VT_BSTR && value.bstrVal)
    text.assign(value.bstrVal, SysStringLen(value.bstrVal));
  VariantClear(&value);
  return text;
}

}  // namespace

std::wstring Folded(const std::wstring& text) {
  std::wstring folded = text;
  for (auto& c : folded)
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  return folded;
}

// The pointer refers into the map, so it holds only until the next Load replaces the indexes.
const Rating* Catalogue::Find(const Index& index, const std::wstring& key) {
  if (key.empty()) return nullptr;
  auto it = index.find(Folded(key));
  return it == index.end() ? nullptr : &it->second;
}

bool Catalogue::Load(const std::wstring& path, std::wstring* why) {
  *this = Catalogue();
  standin::File file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) {
    *why = L"cannot open " + path;
    return false;
  }
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.get(), &size) || size.QuadPart > static_cast<LONGLONG>(kMaxCatalogueBytes)) {
    *why = L"too large or unreadable: " + path;
    return false;
  }
  std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
  DWORD read = 0;
  if (!bytes.empty() && !ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr)) {
    *why = L"cannot read " + path;
    return false;
  }
  // Keeps only the bytes that arrived; after a short read the rest of the buffer would be zeros
  // trailing the text.
  bytes.resize(read);
  std::wstring text = Decode(bytes);
  if (HasDtd(text)) {
    *why = L"refused, it has a DTD: " + path;
    return false;
  }
  if (!Parse(WithoutDeclaration(text), why)) {
    *this = Catalogue();
    *why += L": " + path;
    return false;
  }
  return true;
}

bool Catalogue::Parse(const std::wstring& text, std::wstring* why) {
  // Declared first so that it is destroyed last: the COM objects below must be released before
  // CoUninitialize runs.
  Apartment apartment;
  Com<IXMLDOMDocument2> doc;
  if (FAILED(CreateDocument(doc.put()))) {
    *why = L"no XML parser";
    return false;
  }
  // Loading has to be synchronous, or loadXML could return before the document is complete.
  doc->put_async(VARIANT_FALSE);
  doc->put_resolveExternals(VARIANT_FALSE);
  doc->put_validateOnParse(VARIANT_FALSE);
  SetProperty(doc.get(), L"ProhibitDTD", true);
  SetProperty(doc.get(), L"ResolveExternals", false);
  Bstr xml(text);
  VARIANT_BOOL ok = VARIANT_FALSE;
  if (doc->loadXML(xml.get(), &ok) != S_OK || ok != VARIANT_TRUE) {
    *why = L"malformed XML";
    return false;
  }
  Com<IXMLDOMElement> root;
  if (doc->get_documentElement(root.put()) != S_OK || !root.get()) {
    *why = L"no catalogue element";
    return false;
  }
  // The caller owns the string from get_tagName, so it is freed before either way out. The
  // comparison is case-sensitive.
  BSTR name = nullptr;
  bool isCatalogue = root->get_tagName(&name) == S_OK && name && wcscmp(name, L"catalogue") == 0;
  SysFreeString(name);
  if (!isCatalogue) {
    *why = L"the root element is not <catalogue>";
    return false;
  }
  Com<IXMLDOMNodeList> plugins;
  Bstr tag(L"plugin");
  long count = 0;
  if (root->getElementsByTagName(tag.get(), plugins.put()) != S_OK || plugins->get_length(&count) != S_OK) {
    *why = L"no plug-in list";
    return false;
  }
  for (long i = 0; i < count; ++i) {
    Com<IXMLDOMNode> node;
    Com<IXMLDOMElement> element;
    // A node that cannot be had as an element is skipped, and the others still load.
    if (plugins->get_item(i, node.put()) != S_OK || !node.get() ||
        FAILED(node->QueryInterface(kIXMLDOMElement, element.putVoid())))
      continue;
    Rating r;
    r.legacyId = Attribute(element.get(), L"legacyId");
    r.score = Attribute(element.get(), L"score");
    r.cleanType = Attribute(element.get(), L"cleanType");
    r.sort = Attribute(element.get(), L"sort");
    r.votable = Attribute(element.get(), L"votable");
    r.description = Attribute(element.get(), L"description");
    r.confirmText = Attribute(element.get(), L"confirmText");
    r.confirmLinkCaption = Attribute(element.get(), L"confirmLinkCaption");
    r.confirmLinkPath = Attribute(element.get(), L"confirmLinkPath");
    std::wstring clsid = Attribute(element.get(), L"clsid"), file = Attribute(element.get(), L"file"),
                 value = Attribute(element.get(), L"value");
    // An element with several keys is stored under each of them, so one with clsid and file adds 2
    // to size(). When a key repeats, the later element replaces the earlier one.
    if (!clsid.empty()) byClassId_[Folded(clsid)] = r;
    if (!file.empty()) byFile_[Folded(file)] = r;
    if (!value.empty()) byValue_[Folded(value)] = r;
  }
  return true;
}

}  // namespace sorvane::machine
