#include "uikit/XmlArchive.h"

#include <cwchar>
#include <cstdlib>
#include <vector>

#include "framework/Handles.h"
#include "framework/Text.h"
#include "services/SuiteServices.h"

namespace {

// The mingw headers declare this interface identifier but do not define it.
const IID kIidXmlDomElement = {0x2933bf86, 0x7b36, 0x11d2, {0xb2, 0x0e, 0x00, 0xc0, 0x4f, 0x98, 0x3e, 0x60}};

constexpr size_t kMaxSelectPath = 2048;
// The module's documents are tens of kilobytes. The kit's parser builds the whole document in
// memory, many times the file's size, and the readers walk it several times over: a file far
// beyond this is refused before any of that starts, so a broken or hostile one cannot stall the
// host or take its memory.
constexpr ULONGLONG kMaxDocumentBytes = 4u << 20;
// Name collisions tolerated before a packaged copy gives up (each try uses the next number).
constexpr int kMaxTempNameTries = 100;
// Numbers the temporary copies of packaged files; module-wide, UI thread only.
unsigned g_tempCounter = 10000;

int HexDigit(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

// Decimal with an optional sign, or hexadecimal when the text (after leading blanks) is "0x" with
// one to eight characters after it.
int IntegerValue(const wchar_t* s, int defaultValue) {
  if (!s || !*s) return defaultValue;
  while (*s == L' ' || *s == L'\t') ++s;
  if (!*s) return defaultValue;
  size_t length = std::wcslen(s);
  if (length >= 3 && length <= 10 && s[0] == L'0' && (s[1] == L'x' || s[1] == L'X')) {
    unsigned value = 0;  // accumulated unsigned so that 0xFFFFFFFF wraps to -1 without overflow
    for (const wchar_t* p = s + 2; HexDigit(*p) >= 0; ++p) value = value * 16 + static_cast<unsigned>(HexDigit(*p));
    return static_cast<int>(value);
  }
  return _wtoi(s);
}

fw::ComPtr<IXMLDOMElement> FirstElement(IXMLDOMNodeList* list) {
  fw::ComPtr<IXMLDOMNode> node;
  if (!list || FAILED(list->get_item(0, node.put())) || !node) return {};
  return node.query<IXMLDOMElement>(kIidXmlDomElement);
}

long LengthOf(IXMLDOMNodeList* list) {
  long length = 0;
  if (!list || FAILED(list->get_length(&length)) || length < 0) return 0;
  return length;
}

fw::ComPtr<IXMLDOMNodeList> ElementsNamed(IXMLDOMElement* element, const std::wstring& name) {
  fw::ComPtr<IXMLDOMNodeList> list;
  fw::Bstr tag(name.c_str());
  if (!element || FAILED(element->getElementsByTagName(tag.get(), list.put()))) return {};
  return list;
}

std::vector<std::wstring> SplitPath(const wchar_t* path, size_t length) {
  std::vector<std::wstring> parts(1);
  for (size_t i = 0; i < length; ++i) {
    if (path[i] == L'/' || path[i] == L'\\')
      parts.emplace_back();
    else
      parts.back() += path[i];
  }
  return parts;
}

bool FileExists(const std::wstring& path) {
  DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool WriteAll(HANDLE file, const char* data, int size) {
  while (size > 0) {
    DWORD written = 0;
    if (!::WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr) || written == 0) return false;
    data += written;
    size -= static_cast<int>(written);
  }
  return true;
}

// A temporary file under the predictable name "~xm<number>.tmp", created here and now: an existing
// file or link of that name is never opened, the next number is tried instead.
fw::FileHandle CreateTempCopy(std::wstring& path) {
  wchar_t folder[MAX_PATH + 1] = {};
  DWORD n = ::GetTempPathW(MAX_PATH + 1, folder);
  if (n == 0 || n > MAX_PATH) return {};
  for (int attempt = 0; attempt < kMaxTempNameTries; ++attempt) {
    path = fw::Format(L"%ls~xm%x.tmp", folder, g_tempCounter++);
    fw::FileHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_TEMPORARY, nullptr));
    if (file) return file;
    DWORD error = ::GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return {};
  }
  return {};
}

}  // namespace

CXMLArchiveItem::CXMLArchiveItem(fw::ComPtr<IXMLDOMNode> node, fw::ComPtr<IXMLDOMElement> element)
    : node_(std::move(node)), element_(std::move(element)) {}

bool CXMLArchiveItem::GetString(const wchar_t* name, std::wstring& out, const wchar_t* defaultText) const {
  if (!name || !*name) return false;
  if (!IsEmpty()) {
    fw::Variant value;
    fw::Bstr attribute(name);
    if (SUCCEEDED(element_->getAttribute(attribute.get(), value.get())) && V_VT(value.get()) == VT_BSTR) {
      BSTR text = V_BSTR(value.get());
      out.assign(text ? text : L"", text ? ::SysStringLen(text) : 0);
      return true;
    }
  }
  out = defaultText ? defaultText : L"";
  return false;
}

bool CXMLArchiveItem::GetInt(const wchar_t* name, int& out, int defaultValue) const {
  out = defaultValue;
  if (!name || !*name || IsEmpty()) return true;
  fw::Variant value;
  fw::Bstr attribute(name);
  if (SUCCEEDED(element_->getAttribute(attribute.get(), value.get())) && V_VT(value.get()) == VT_BSTR)
    out = IntegerValue(V_BSTR(value.get()), 0);
  return true;
}

CXMLArchiveItemList::CXMLArchiveItemList(fw::ComPtr<IXMLDOMNodeList> nodes, int count)
    : count_(nodes && count > 0 ? count : 0), nodes_(count > 0 ? std::move(nodes) : fw::ComPtr<IXMLDOMNodeList>()) {}

CXMLArchiveItem CXMLArchiveItemList::GetItem(int index) const {
  if (!nodes_ || index < 0 || index >= count_) return {};
  fw::ComPtr<IXMLDOMNode> node;
  if (FAILED(nodes_->get_item(index, node.put())) || !node) return {};
  fw::ComPtr<IXMLDOMElement> element = node.query<IXMLDOMElement>(kIidXmlDomElement);
  if (!element) return {};
  return CXMLArchiveItem(std::move(node), std::move(element));
}

CXMLArchive::CXMLArchive(const wchar_t* path, int mode, const wchar_t* declaration)
    : declaration_(declaration ? declaration : L"") {
  ISkivra* kit = services::Kit();
  if (!kit || FAILED(kit->CreateXmlDocument(document_.put())) || !document_) {
    document_.reset();
    return;
  }
  path_ = fw::Bstr(path ? path : L"");
  mode_ = mode;
  document_->put_preserveWhiteSpace(VARIANT_TRUE);
  document_->put_async(VARIANT_FALSE);
  if (mode_ == kLoad && !Load()) document_.reset();
}

bool CXMLArchive::Load() {
  std::wstring path = path_.c_str();
  if (FileExists(path)) return LoadFile(path);
  return LoadPackagedCopy();
}

bool CXMLArchive::LoadFile(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA file{};
  if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &file)) return false;
  const ULONGLONG size = (static_cast<ULONGLONG>(file.nFileSizeHigh) << 32) | file.nFileSizeLow;
  if (size > kMaxDocumentBytes) return false;
  fw::Variant source;
  V_VT(source.get()) = VT_BSTR;
  V_BSTR(source.get()) = ::SysAllocString(path.c_str());
  VARIANT_BOOL success = VARIANT_FALSE;
  HRESULT status = document_->load(source.ref(), &success);
  if (FAILED(status) || success != VARIANT_TRUE) return false;
  // Documents are meant to be parsed with DTDs prohibited, but not every parser refuses one; a
  // document that declares a type is treated as unreadable so that no entity of it is ever used.
  fw::ComPtr<IXMLDOMDocumentType> type;
  if (FAILED(document_->get_doctype(type.put())) || type) return false;
  return true;
}

bool CXMLArchive::LoadPackagedCopy() {
  ISkivra* kit = services::Kit();
  IKitPackage* package = kit ? kit->GetPackage() : nullptr;
  if (!package) return false;
  const wchar_t* path = path_.c_str();
  int size = package->GetPackedSize(0, path);
  if (size <= 0 || static_cast<ULONGLONG>(size) > kMaxDocumentBytes) return false;
  std::vector<char> buffer;
  try {
    buffer.assign(static_cast<size_t>(size), 0);
  } catch (...) {
    return false;
  }
  if (!package->ReadPacked(0, path, buffer.data(), size)) return false;

  std::wstring copyPath;
  {
    fw::FileHandle copy = CreateTempCopy(copyPath);
    if (!copy) return false;
    if (!WriteAll(copy.get(), buffer.data(), size)) {
      copy.reset();
      ::DeleteFileW(copyPath.c_str());
      return false;
    }
  }
  bool loaded = LoadFile(copyPath);
  ::DeleteFileW(copyPath.c_str());
  return loaded;
}

CXMLArchiveItemList CXMLArchive::SelectItems(const wchar_t* path) const {
  if (!document_ || !path) return {};
  size_t length = wcsnlen(path, kMaxSelectPath + 1);
  if (length == 0 || length > kMaxSelectPath) return {};
  std::vector<std::wstring> parts = SplitPath(path, length);
  if (parts.size() < 2) return {};

  // The first component only picks the element the walk starts from.
  fw::ComPtr<IXMLDOMNodeList> top;
  fw::Bstr firstTag(parts[0].c_str());
  if (FAILED(document_->getElementsByTagName(firstTag.get(), top.put()))) return {};
  fw::ComPtr<IXMLDOMNodeList> current = ElementsNamed(FirstElement(top.get()).get(), parts[1]);
  if (!current) return {};

  for (size_t i = 2; i < parts.size(); ++i) {
    if (parts[i].empty() || LengthOf(current.get()) == 0) break;
    fw::ComPtr<IXMLDOMElement> first = FirstElement(current.get());
    if (!first) return {};
    current = ElementsNamed(first.get(), parts[i]);
    if (!current) return {};
  }
  int count = static_cast<int>(LengthOf(current.get()));
  return CXMLArchiveItemList(std::move(current), count);
}
