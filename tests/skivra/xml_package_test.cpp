// The kit's DOM documents (operation 30) on real files, and its package reader (operation 27) on a
// package the test writes.
#include <gtest/gtest.h>

#include <string>

#include "suite/skivra/PackFormat.h"
#include "tests/skivra/KitFixture.h"

using namespace kittest;

namespace {

// The ids are defined here as plain constants, so QueryInterface gets them without a library that
// supplies them.
const IID kIXMLDOMElement = {0x2933bf86, 0x7b36, 0x11d2, {0xb2, 0x0e, 0x00, 0xc0, 0x4f, 0x98, 0x3e, 0x60}};
const IID kIXMLDOMDocument2 = {0x2933bf95, 0x7b36, 0x11d2, {0xb2, 0x0e, 0x00, 0xc0, 0x4f, 0x98, 0x3e, 0x60}};

// Owns one COM reference and gives it back at the end of the scope. put() hands out the bare slot
// without releasing what it holds, so fill each Ref once only. Do not copy one: the implicit copy
// takes no reference of its own, and both would release.
template <typename T>
struct Ref {
  T* p = nullptr;
  ~Ref() {
    if (p) p->Release();
  }
  T** put() { return &p; }
  T* operator->() const { return p; }
};

// DOM calls that take a BSTR need a string from SysAllocString, which stores its length in front
// of the text; a plain wide literal has no such prefix.
struct Bstr {
  BSTR s;
  explicit Bstr(const wchar_t* text) : s(SysAllocString(text)) {}
  ~Bstr() { SysFreeString(s); }
};

void WriteUtf16File(const std::wstring& path, const std::wstring& text) {
  // The byte order mark comes first. wchar_t is two bytes here, so the file starts FF FE and an
  // "a" follows as 61 00, which matches the utf-16 named in the XML declaration.
  std::wstring content = L"\xFEFF" + text;
  WriteFileBytes(path, content.data(), content.size() * sizeof(wchar_t));
}

void WriteUtf8File(const std::wstring& path, const std::string& text) { WriteFileBytes(path, text.data(), text.size()); }

class XmlTest : public ::testing::Test {
 protected:
  // COM is initialised before the kit is asked for any document. If the assertion fails, gtest
  // skips the test body but still runs TearDown, so the CoUninitialize there keeps its partner.
  void SetUp() override {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ASSERT_NE(LoadKit().kit, nullptr);
  }
  // The Ref objects are locals of the test body, so their interfaces are released before COM is
  // shut down here.
  void TearDown() override { CoUninitialize(); }

  // Loads a file the way the suite's archive does; the document keeps the result.
  bool Load(IXMLDOMDocument* doc, const std::wstring& path) {
    // Has to be set before load, because the parser decides on white space while it reads.
    doc->put_preserveWhiteSpace(VARIANT_TRUE);
    // With an asynchronous load the call could return before parsing ends, and its flag would say
    // nothing about the file.
    doc->put_async(VARIANT_FALSE);
    VARIANT source;
    VariantInit(&source);
    source.vt = VT_BSTR;
    source.bstrVal = SysAllocString(path.c_str());
    VARIANT_BOOL ok = VARIANT_FALSE;
    HRESULT hr = doc->load(source, &ok);
    // Frees the path too, since the variant owns the BSTR put into it.
    VariantClear(&source);
    // A file that cannot be read or parsed gives S_FALSE, which SUCCEEDED accepts, so the flag has
    // to be true as well.
    return SUCCEEDED(hr) && ok == VARIANT_TRUE;
  }

  std::wstring Xml(IXMLDOMDocument* doc) {
    BSTR xml = nullptr;
    // A failed call and a null string both become an empty text.
    if (FAILED(doc->get_xml(&xml)) || !xml) return {};
    std::wstring text(xml);
    SysFreeString(xml);
    return text;
  }
};

TEST_F(XmlTest, LoadsAUtf16FileAndFindsElementsAndAttributes) {
  std::wstring path = TempPath(L"config.xml");
  WriteUtf16File(path,
                 L"<?xml version='1.0' encoding='utf-16'?>\r\n<Brambix><UIConfig><Text>"
                 L"<TextItem Used=\"1\" Name=\"SoftName\" Value=\"插件名称\"/>"
                 L"<TextItem Used=\"0\" Name=\"Grade\"/></Text></UIConfig></Brambix>");
  Ref<IXMLDOMDocument> doc;
  ASSERT_EQ(LoadKit().kit->CreateXmlDocument(doc.put()), S_OK);
  ASSERT_NE(doc.p, nullptr);
  ASSERT_TRUE(Load(doc.p, path));

  Ref<IXMLDOMNodeList> items;
  Bstr tag(L"TextItem");
  ASSERT_EQ(doc->getElementsByTagName(tag.s, items.put()), S_OK);
  long count = 0;
  items->get_length(&count);
  ASSERT_EQ(count, 2);
  Ref<IXMLDOMNode> node;
  ASSERT_EQ(items->get_item(0, node.put()), S_OK);
  Ref<IXMLDOMElement> element;
  // The list hands out plain nodes; getAttribute belongs to the element interface.
  ASSERT_EQ(node->QueryInterface(kIXMLDOMElement, reinterpret_cast<void**>(element.put())), S_OK);
  VARIANT value;
  VariantInit(&value);
  Bstr name(L"Value");
  ASSERT_EQ(element->getAttribute(name.s, &value), S_OK);
  ASSERT_EQ(value.vt, VT_BSTR);
  EXPECT_STREQ(value.bstrVal, L"插件名称");
  // Frees the string and leaves the variant empty, so the VT_NULL checked below can only come from
  // the second getAttribute.
  VariantClear(&value);
  Bstr missing(L"Missing");
  // S_FALSE counts as success for SUCCEEDED, so the exact code is compared.
  EXPECT_EQ(element->getAttribute(missing.s, &value), S_FALSE);
  EXPECT_EQ(value.vt, VT_NULL);
  DeleteFileW(path.c_str());
}

TEST_F(XmlTest, DocumentsResolveNothingOutsideThemselves) {
  Ref<IXMLDOMDocument> doc;
  ASSERT_EQ(LoadKit().kit->CreateXmlDocument(doc.put()), S_OK);
  // Starts at the opposite of the expected answer: a getter that leaves it untouched fails the
  // check.
  VARIANT_BOOL flag = VARIANT_TRUE;
  doc->get_resolveExternals(&flag);
  EXPECT_EQ(flag, VARIANT_FALSE);
  flag = VARIANT_TRUE;
  doc->get_validateOnParse(&flag);
  EXPECT_EQ(flag, VARIANT_FALSE);

  // A document type whose entity names a file beside it: whatever the parser does with the
  // document type, the file's content never reaches the document.
  std::wstring secret = TempPath(L"secret.txt");
  std::wstring path = TempPath(L"external.xml");
  WriteUtf8File(secret, "SECRET-CONTENT");
  std::string fileUrl;
  for (wchar_t c : secret) fileUrl += c == L'\\' ? '/' : static_cast<char>(c);
  WriteUtf8File(path, "<?xml version='1.0'?>\n<!DOCTYPE Brambix [<!ENTITY leak SYSTEM \"file:///" + fileUrl +
                          "\">]>\n<Brambix><Item Name=\"x\">&leak;</Item></Brambix>");
  // The outcome of the load is printed but not asserted. A refused document passes, and so does
  // one that loads without the entity's content.
  bool loaded = Load(doc.p, path);
  EXPECT_EQ(Xml(doc.p).find(L"SECRET-CONTENT"), std::wstring::npos) << "loaded: " << loaded;
  DeleteFileW(path.c_str());
  DeleteFileW(secret.c_str());
}

TEST_F(XmlTest, AnEntityExpansionBombDoesNotExpand) {
  // Nine levels of ten references each: fully expanded, a billion copies of "lol".
  std::string text = "<?xml version='1.0'?>\n<!DOCTYPE lolz [\n<!ENTITY lol0 \"lol\">\n";
  // Level 1 defines lol1 as ten references to lol0, 30 characters when expanded; level 2 is ten of
  // those, 300, and so on up to lol9.
  for (int level = 1; level <= 9; ++level) {
    text.append("<!ENTITY lol").append(std::to_string(level)).append(" \"");
    for (int i = 0; i < 10; ++i) text.append("&lol").append(std::to_string(level - 1)).append(";");
    text.append("\">\n");
  }
  // This single reference in the root is what sets off the whole chain.
  text += "]>\n<lolz>&lol9;</lolz>\n";
  std::wstring path = TempPath(L"bomb.xml");
  WriteUtf8File(path, text);
  Ref<IXMLDOMDocument> doc;
  ASSERT_EQ(LoadKit().kit->CreateXmlDocument(doc.put()), S_OK);
  // The difference of two unsigned tick counts stays right even if the counter wraps to zero
  // during the load.
  DWORD start = GetTickCount();
  bool loaded = Load(doc.p, path);
  // An expansion would take hours; a refusal or a bounded expansion is over in far less than this on
  // any machine, however loaded.
  EXPECT_LT(GetTickCount() - start, 60000u);
  if (loaded) {
    Ref<IXMLDOMElement> root;
    ASSERT_EQ(doc->get_documentElement(root.put()), S_OK);
    BSTR content = nullptr;
    root->get_text(&content);
    // The bound is 1,048,576 characters, against three billion for the full expansion.
    // SysStringLen gives 0 for a null string, so a root without text passes.
    EXPECT_LT(SysStringLen(content), 1u << 20);
    SysFreeString(content);
  }
  DeleteFileW(path.c_str());
}

TEST_F(XmlTest, ProhibitsDocumentTypesWhereTheParserOffersIt) {
  Ref<IXMLDOMDocument> doc;
  ASSERT_EQ(LoadKit().kit->CreateXmlDocument(doc.put()), S_OK);
  Ref<IXMLDOMDocument2> doc2;
  // getProperty is not part of the first document interface, so the second one is asked for.
  ASSERT_EQ(doc->QueryInterface(kIXMLDOMDocument2, reinterpret_cast<void**>(doc2.put())), S_OK);
  VARIANT value;
  VariantInit(&value);
  Bstr name(L"ProhibitDTD");
  // MSXML 6.0 reports the setting back; a parser without the property refuses the question.
  if (SUCCEEDED(doc2->getProperty(name.s, &value))) {
    EXPECT_EQ(value.vt, VT_BOOL);
    EXPECT_EQ(value.boolVal, VARIANT_TRUE);
  }
  VariantClear(&value);
}

TEST_F(XmlTest, NullOutIsRefused) { EXPECT_EQ(LoadKit().kit->CreateXmlDocument(nullptr), E_POINTER); }

// Points the kit at a package through SKIVRA_PACKAGE. SetUp only names the file; a test creates it
// with WritePack, and until then the path leads nowhere. The package object is fetched before the
// variable is set, so these tests count on the kit reading the variable later than GetPackage. The
// fixture does not release package_.
class PackageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(LoadKit().kit, nullptr);
    package_ = LoadKit().kit->GetPackage();
    ASSERT_NE(package_, nullptr);
    folder_ = TempPath(L"pack");
    CreateDirectoryW(folder_.c_str(), nullptr);
    packPath_ = folder_ + L"\\Skivra.pak";
    SetEnvironmentVariableW(L"SKIVRA_PACKAGE", packPath_.c_str());
  }
  void TearDown() override {
    SetEnvironmentVariableW(L"SKIVRA_PACKAGE", nullptr);
    // The file goes first, because RemoveDirectoryW removes only an empty folder.
    DeleteFileW(packPath_.c_str());
    RemoveDirectoryW(folder_.c_str());
  }
  void WritePack(const std::vector<uint8_t>& bytes) { WriteFileBytes(packPath_, bytes.data(), bytes.size()); }

  IKitPackage* package_ = nullptr;
  std::wstring folder_;
  std::wstring packPath_;
};

TEST_F(PackageTest, FindsFilesByPathWhateverTheSeparatorsAndCase) {
  // One name is stored with backslashes and one with a slash, so both spellings are tried on the
  // stored side too.
  WritePack(skivra::BuildPack({{L"lang\\config\\Brambix.xml", "<Brambix/>"}, {L"a/b.txt", "hello"}}));
  // Sizes are the byte counts of the contents: "<Brambix/>" is 10 and "hello" is 5, while 0 means
  // not found. Paths may be absolute below the package's folder or relative to it, but a bare file
  // name does not match a file in a subfolder.
  struct Case {
    std::wstring path;
    int size;
  } cases[] = {
      {folder_ + L"\\lang\\config\\Brambix.xml", 10},
      {folder_ + L"/LANG/config/brambix.XML", 10},
      {folder_ + L"\\lang\\..\\lang\\config\\Brambix.xml", 10},
      {L"a\\b.txt", 5},
      {folder_ + L"\\a\\b.txt", 5},
      {folder_ + L"\\lang\\config\\Other.xml", 0},
      {L"Brambix.xml", 0},
      {L"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case size " << c.size);
    EXPECT_EQ(package_->GetPackedSize(0, c.path.c_str()), c.size);
  }
  EXPECT_EQ(package_->GetPackedSize(0, nullptr), 0);
}

TEST_F(PackageTest, ReadsTheBytesIntoABufferLargeEnough) {
  WritePack(skivra::BuildPack({{L"a/b.txt", "hello"}}));
  char buffer[8] = {};
  // Five bytes are exactly enough for "hello", as no terminator is added to the count; with four
  // the read is refused.
  EXPECT_NE(package_->ReadPacked(0, L"a\\b.txt", buffer, 5), 0);
  EXPECT_EQ(std::string(buffer, 5), "hello");
  EXPECT_EQ(package_->ReadPacked(0, L"a\\b.txt", buffer, 4), 0);
  EXPECT_EQ(package_->ReadPacked(0, L"a\\c.txt", buffer, 8), 0);
  EXPECT_EQ(package_->ReadPacked(0, L"a\\b.txt", nullptr, 8), 0);
}

TEST_F(PackageTest, AMissingOrDamagedPackageHoldsNothing) {
  EXPECT_EQ(package_->GetPackedSize(0, L"a\\b.txt"), 0);  // none written yet
  std::vector<uint8_t> bytes = skivra::BuildPack({{L"a/b.txt", "hello"}});
  bytes.resize(bytes.size() - 1);  // the data runs past the end
  WritePack(bytes);
  EXPECT_EQ(package_->GetPackedSize(0, L"a\\b.txt"), 0);
  // Built afresh, so that the changed first byte is the only damage and the entry behind it is
  // intact.
  bytes = skivra::BuildPack({{L"a/b.txt", "hello"}});
  bytes[0] = 'X';
  WritePack(bytes);
  EXPECT_EQ(package_->GetPackedSize(0, L"a\\b.txt"), 0);
}

}  // namespace
