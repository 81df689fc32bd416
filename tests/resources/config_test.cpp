// The shipped configurations Brambix.xml (Chinese and English) as the page's configuration store reads
// them through MSXML: well formed UTF-16, every key the page asks for present and used, texts
// formatted by the status display carrying exactly the conversions it passes, every picture they name
// decodable, and the two languages holding the same keys.
#include <windows.h>
#include <msxml2.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/resources/ResourceTestSupport.h"

using restest::Utf8;

namespace {

// The mingw headers lack these identifiers (or do not link them).
const CLSID kDomDocument60 = {0x88d96a05, 0xf192, 0x11d4, {0xa6, 0x5f, 0x00, 0x40, 0x96, 0x32, 0x51, 0xe5}};
const CLSID kDomDocument30 = {0xf5078f32, 0xc551, 0x11d3, {0x89, 0xb9, 0x00, 0x00, 0xf8, 0x1f, 0xe2, 0x21}};
const IID kIidDomDocument = {0x2933bf81, 0x7b36, 0x11d2, {0xb2, 0x0e, 0x00, 0xc0, 0x4f, 0x98, 0x3e, 0x60}};
const IID kIidDomElement = {0x2933bf86, 0x7b36, 0x11d2, {0xb2, 0x0e, 0x00, 0xc0, 0x4f, 0x98, 0x3e, 0x60}};

// The UI kit resolves the pictures of every language's configuration in this folder.
std::wstring ConfigFolder() { return restest::SuitePath(L"lang\\config"); }

struct Language {
  const char* name;
  const wchar_t* installed;  // in the built suite
  const wchar_t* shipped;    // the UTF-16 copy in the sources
  const wchar_t* master;     // its UTF-8 master
};
const Language kChinese = {"chs", L"lang\\config\\Brambix.xml", L"suite\\data\\Brambix.xml",
                           L"resources\\config\\Brambix.utf8.xml"};
const Language kEnglish = {"enu", L"lang\\enu\\config\\Brambix.xml", L"suite\\data\\enu\\Brambix.xml",
                           L"resources\\config\\Brambix.enu.utf8.xml"};
void PrintTo(const Language& language, std::ostream* out) { *out << language.name; }

// One element of a table with its attributes ("Used" included).
using Attributes = std::map<std::wstring, std::wstring>;

// The four tables as the store reads them, through the same walk: from the root element, the first
// match of each path component, then every match of the last one.
struct ConfigTables {
  bool loaded = false;
  bool hasDoctype = false;
  std::string error;
  std::vector<Attributes> pictures, texts, prompts, windows;
};

class ConfigReader {
 public:
  explicit ConfigReader(const std::wstring& path) {
    HRESULT hr = CoCreateInstance(kDomDocument60, nullptr, CLSCTX_INPROC_SERVER, kIidDomDocument, doc_.put_void());
    if (FAILED(hr))
      hr = CoCreateInstance(kDomDocument30, nullptr, CLSCTX_INPROC_SERVER, kIidDomDocument, doc_.put_void());
    if (FAILED(hr) || !doc_) {
      tables_.error = "no MSXML document";
      return;
    }
    doc_->put_async(VARIANT_FALSE);
    doc_->put_preserveWhiteSpace(VARIANT_TRUE);
    fw::Bstr file(path.c_str());
    VARIANT source;
    VariantInit(&source);
    source.vt = VT_BSTR;
    source.bstrVal = file.get();  // borrowed: the Bstr owns it
    VARIANT_BOOL ok = VARIANT_FALSE;
    if (FAILED(doc_->load(source, &ok)) || ok != VARIANT_TRUE) {
      fw::ComPtr<IXMLDOMParseError> parseError;
      doc_->get_parseError(parseError.put());
      fw::Bstr reason;
      long line = 0;
      if (parseError) {
        parseError->get_reason(reason.put());
        parseError->get_line(&line);
      }
      tables_.error = "line " + std::to_string(line) + ": " + Utf8(reason.c_str());
      return;
    }
    tables_.loaded = true;
    fw::ComPtr<IXMLDOMDocumentType> doctype;
    doc_->get_doctype(doctype.put());
    tables_.hasDoctype = static_cast<bool>(doctype);
    tables_.pictures = Select(L"Picture", L"PicItem");
    tables_.texts = Select(L"Text", L"TextItem");
    tables_.prompts = Select(L"Prompt", L"PromptItem");
    tables_.windows = Select(L"Win", L"WinItem");
  }
  const ConfigTables& tables() const { return tables_; }

 private:
  template <typename Node>
  static fw::ComPtr<IXMLDOMNodeList> ByTag(Node* node, const wchar_t* tag) {
    fw::ComPtr<IXMLDOMNodeList> list;
    fw::Bstr name(tag);
    if (node) node->getElementsByTagName(name.get(), list.put());
    return list;
  }
  static fw::ComPtr<IXMLDOMElement> First(IXMLDOMNodeList* list) {
    fw::ComPtr<IXMLDOMNode> node;
    if (list) list->get_item(0, node.put());
    return node.template query<IXMLDOMElement>(kIidDomElement);
  }

  std::vector<Attributes> Select(const wchar_t* table, const wchar_t* item) {
    std::vector<Attributes> rows;
    auto root = First(ByTag(doc_.get(), L"Brambix").get());
    auto ui = First(ByTag(root.get(), L"UIConfig").get());
    auto group = First(ByTag(ui.get(), table).get());
    auto items = ByTag(group.get(), item);
    long count = 0;
    if (!items || FAILED(items->get_length(&count))) return rows;
    for (long i = 0; i < count; ++i) {
      fw::ComPtr<IXMLDOMNode> node;
      items->get_item(i, node.put());
      fw::ComPtr<IXMLDOMNamedNodeMap> map;
      if (!node || FAILED(node->get_attributes(map.put())) || !map) continue;
      long n = 0;
      map->get_length(&n);
      Attributes row;
      for (long k = 0; k < n; ++k) {
        fw::ComPtr<IXMLDOMNode> attribute;
        map->get_item(k, attribute.put());
        fw::Bstr name;
        fw::Variant value;
        if (!attribute) continue;
        attribute->get_nodeName(name.put());
        attribute->get_nodeValue(value.get());
        row[name.c_str()] = value.ref().vt == VT_BSTR && value.ref().bstrVal ? value.ref().bstrVal : L"";
      }
      rows.push_back(row);
    }
    return rows;
  }

  fw::ComPtr<IXMLDOMDocument> doc_;
  ConfigTables tables_;
};

// Name -> attributes of the used elements of one table, and names that occur twice.
// The store looks names up without regard to case.
struct NoCase {
  bool operator()(const std::wstring& a, const std::wstring& b) const { return _wcsicmp(a.c_str(), b.c_str()) < 0; }
};

struct Table {
  std::map<std::wstring, Attributes, NoCase> byName;
  std::vector<std::wstring> duplicates, unused;

  explicit Table(const std::vector<Attributes>& rows) {
    for (const auto& row : rows) {
      auto used = row.find(L"Used");
      auto name = row.find(L"Name");
      if (name == row.end()) continue;
      if (used == row.end() || used->second != L"1") {
        unused.push_back(name->second);
        continue;
      }
      if (!byName.emplace(name->second, row).second) duplicates.push_back(name->second);
    }
  }
  const Attributes* Find(const std::wstring& name) const {
    auto it = byName.find(name);
    return it == byName.end() ? nullptr : &it->second;
  }
};

std::wstring Attribute(const Attributes* row, const wchar_t* name) {
  if (!row) return {};
  auto it = row->find(name);
  return it == row->end() ? std::wstring() : it->second;
}
bool HasAttribute(const Attributes* row, const wchar_t* name) { return row && row->count(name) != 0; }

// Each file is read once for all the tests of its language.
class ConfigFiles {
 public:
  static const ConfigTables& Of(const Language& language) {
    static fw::ComApartment com;
    static std::map<std::string, std::unique_ptr<ConfigReader>> readers;
    auto& reader = readers[language.name];
    if (!reader) reader = std::make_unique<ConfigReader>(restest::SuitePath(language.installed));
    return reader->tables();
  }
};

class Config : public ::testing::TestWithParam<Language> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tables().loaded) << Utf8(installed()) << ": " << tables().error;
  }
  const ConfigTables& tables() const { return ConfigFiles::Of(GetParam()); }
  std::wstring installed() const { return restest::SuitePath(GetParam().installed); }
};

TEST_P(Config, IsUtf16WithByteOrderMarkAndNoDocumentType) {
  std::vector<uint8_t> bytes = restest::ReadFileBytes(installed());
  ASSERT_GE(bytes.size(), 4u);
  EXPECT_EQ(bytes[0], 0xFF);
  EXPECT_EQ(bytes[1], 0xFE);
  std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
  EXPECT_EQ(text.rfind(L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>", 0), 0u);
  // The store treats a document with a document type as not loaded.
  EXPECT_FALSE(tables().hasDoctype);
}

TEST_P(Config, InstalledCopyIsTheShippedFileAndAgreesWithItsMaster) {
  std::vector<uint8_t> shipped = restest::ReadFileBytes(restest::SourcePath(GetParam().shipped));
  ASSERT_FALSE(shipped.empty());
  EXPECT_TRUE(shipped == restest::ReadFileBytes(installed())) << "the build did not copy the current file";

  std::vector<uint8_t> master = restest::ReadFileBytes(restest::SourcePath(GetParam().master));
  ASSERT_FALSE(master.empty());
  std::string utf8(master.begin(), master.end());
  int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  ASSERT_GT(n, 0) << "the master is not UTF-8";
  std::wstring expected(n, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), expected.data(), n);
  const std::wstring from = L"encoding=\"UTF-8\"", to = L"encoding=\"UTF-16\"";
  size_t at = expected.find(from);
  ASSERT_NE(at, std::wstring::npos);
  expected.replace(at, from.size(), to);
  std::wstring actual(reinterpret_cast<const wchar_t*>(shipped.data() + 2), (shipped.size() - 2) / 2);
  EXPECT_TRUE(actual == expected) << Utf8(GetParam().shipped) << " is out of date: run scripts/artwork/config-to-utf16.sh";
}

TEST_P(Config, EveryElementIsUsedOnceAndComplete) {
  struct Check {
    const char* table;
    const std::vector<Attributes>* rows;
    std::vector<const wchar_t*> attributes;
  };
  const Check checks[] = {
      {"pictures", &tables().pictures, {L"Used", L"Name", L"Type", L"Path"}},
      {"texts", &tables().texts, {L"Used", L"Name", L"Type", L"Value"}},
      {"prompts", &tables().prompts, {L"Used", L"Name", L"PictureName", L"TextName"}},
      {"windows", &tables().windows, {L"Used", L"Name", L"IconName", L"CaptionName", L"Width", L"Height"}},
  };
  for (const auto& check : checks) {
    SCOPED_TRACE(check.table);
    EXPECT_FALSE(check.rows->empty());
    // A missing attribute makes the store skip the element.
    for (const auto& row : *check.rows)
      for (const wchar_t* name : check.attributes)
        EXPECT_TRUE(row.count(name)) << Utf8(Attribute(&row, L"Name")) << " lacks " << Utf8(name);
    Table table(*check.rows);
    EXPECT_TRUE(table.duplicates.empty()) << "twice: " << Utf8(table.duplicates.front());
    EXPECT_TRUE(table.unused.empty()) << "not used: " << Utf8(table.unused.front());
  }
}

enum class Kind {
  Text,         // a text
  Prompt,       // a prompt with its picture and its text
  Picture,      // a picture
  WinCaption,   // a window entry whose caption is used
  WinSize,      // a window entry whose size is used
  WinSizeCaption,
};

struct Key {
  const wchar_t* name;
  Kind kind;
};

// Every name the page asks the configuration for.
const Key kKeys[] = {
    {L"SoftName", Kind::Text},
    {L"Companny", Kind::Text},
    {L"Grade", Kind::Text},
    {L"CleanAdvice", Kind::Text},
    {L"Description", Kind::Text},
    {L"AdviceNotClean", Kind::Text},
    {L"AdviceCleanAble", Kind::Text},
    {L"AdviceCleanNow", Kind::Text},
    {L"AdviceCleanUnknown", Kind::Text},
    {L"VicousSoftDesc", Kind::Text},
    {L"OtherSoftDesc", Kind::Text},
    {L"MenuTxtCleanThePlugin", Kind::Text},
    {L"MenuTxtTrustThePlugin", Kind::Text},
    {L"MenuTxtSeeDetailInfo", Kind::Text},
    {L"MenuTxtSeeNetFriendReview", Kind::Text},
    {L"MenuTxtSearchThePlugin", Kind::Text},
    {L"PluginVoteUrl", Kind::Text},
    {L"SeePluginNetFriendReviewUrl", Kind::Text},
    {L"PromptExitForScaningPlugin", Kind::Text},
    {L"PromptExitForCleaningPlugin", Kind::Text},
    {L"PromptKillOrvBHO", Kind::Text},
    {L"PleaseSelectCleaningPlugin", Kind::Text},
    {L"PleaseSelectTrustingPlugin", Kind::Text},
    {L"PromptRestart", Kind::Text},
    {L"CopyDetailInfoSuccess", Kind::Text},
    {L"CanNotConnectInternetPrompt", Kind::Text},
    {L"ScanInit", Kind::Prompt},
    {L"Scaning", Kind::Prompt},
    {L"ScaingPlugin", Kind::Prompt},
    {L"Cleaning", Kind::Prompt},
    {L"CleaningPlugin", Kind::Prompt},
    {L"ScanFail", Kind::Prompt},
    {L"ScanCanceledWithoutPlugin", Kind::Prompt},
    {L"ScanCanceledWithVicousPlugin", Kind::Prompt},
    {L"ScanCanceledWithoutViciousPlugin", Kind::Prompt},
    {L"ScanFinishWithoutPlugin", Kind::Prompt},
    {L"ScanFinishWithViciousPlugin", Kind::Prompt},
    {L"ScanFinishWithOutViciousPlugin", Kind::Prompt},
    {L"CleanfinishWithAllFail", Kind::Prompt},
    {L"CleanCanceledAllFail", Kind::Prompt},
    {L"CleanCanceledWithFail", Kind::Prompt},
    {L"CleanCanceledWithPlugin", Kind::Prompt},
    {L"CleanSuccess", Kind::Prompt},
    {L"CleanFinishWithFail", Kind::Prompt},
    {L"TrustPluginSuccess", Kind::Prompt},
    {L"DisTrustPluginSuccess", Kind::Prompt},
    {L"ExaminScanPluginIng", Kind::Prompt},
    // Listed for their pictures, but the status display shows their texts too.
    {L"ScanFinishWithAllPluginTrusted", Kind::Prompt},
    {L"CleanCanceledWithoutPlugin", Kind::Prompt},
    {L"CleanSuccessWithReboot", Kind::Prompt},
    {L"GrayStar", Kind::Picture},
    {L"YellowStar", Kind::Picture},
    {L"RedStar", Kind::Picture},
    {L"BalloonSound", Kind::Picture},
    {L"MainDefault", Kind::WinCaption},
    {L"PluginDetailInfo", Kind::WinSizeCaption},
    {L"TrustedPlugin", Kind::WinSizeCaption},
    {L"PluginVote", Kind::WinSize},
};

TEST_P(Config, EveryKeyThePageAsksForIsThere) {
  Table pictures(tables().pictures), texts(tables().texts), prompts(tables().prompts), windows(tables().windows);
  auto textOf = [&](const std::wstring& name) { return Attribute(texts.Find(name), L"Value"); };
  for (const auto& key : kKeys) {
    SCOPED_TRACE(Utf8(key.name));
    switch (key.kind) {
      case Kind::Text:
        EXPECT_NE(texts.Find(key.name), nullptr);
        EXPECT_FALSE(textOf(key.name).empty());
        break;
      case Kind::Prompt: {
        const Attributes* prompt = prompts.Find(key.name);
        ASSERT_NE(prompt, nullptr);
        EXPECT_FALSE(textOf(Attribute(prompt, L"TextName")).empty()) << "no text";
        EXPECT_NE(pictures.Find(Attribute(prompt, L"PictureName")), nullptr) << "no picture";
        break;
      }
      case Kind::Picture:
        EXPECT_NE(pictures.Find(key.name), nullptr);
        break;
      case Kind::WinCaption:
      case Kind::WinSize:
      case Kind::WinSizeCaption: {
        const Attributes* window = windows.Find(key.name);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(HasAttribute(window, L"CaptionName"));
        if (key.kind != Kind::WinSize) {
          EXPECT_FALSE(textOf(Attribute(window, L"CaptionName")).empty()) << "no caption";
        }
        if (key.kind != Kind::WinCaption) {
          EXPECT_GT(_wtoi(Attribute(window, L"Width").c_str()), 0);
          EXPECT_GT(_wtoi(Attribute(window, L"Height").c_str()), 0);
        }
        break;
      }
    }
  }
}

// The printf conversions of a text, in order ("d", "s", ...); "%%" is not one.
std::string Conversions(const std::wstring& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != L'%') continue;
    ++i;
    if (i < text.size() && text[i] == L'%') continue;
    while (i < text.size() && wcschr(L"-+ #0123456789.lh", text[i])) ++i;
    if (i < text.size()) out.push_back(static_cast<char>(text[i]));
  }
  return out;
}

TEST_P(Config, FormattedTextsTakeExactlyWhatTheirCallersPass) {
  Table texts(tables().texts), prompts(tables().prompts);
  // Text keys (prompts through their text) and the conversions their callers fill in; "" means
  // the text is shown as it is, so it must hold no per-cent sign at all.
  const std::map<std::wstring, std::string> formatted = {
      {L"ScaingPlugin", "s"},
      {L"CleaningPlugin", "s"},
      {L"ScanCanceledWithVicousPlugin", "dd"},
      {L"ScanCanceledWithoutViciousPlugin", "d"},
      {L"ScanFinishWithViciousPlugin", "dd"},
      {L"ScanFinishWithAllPluginTrusted", "d"},
      {L"ScanFinishWithOutViciousPlugin", "d"},
      {L"CleanCanceledWithFail", "dd"},
      {L"CleanCanceledWithPlugin", "d"},
      {L"CleanSuccess", "d"},
      {L"CleanSuccessWithReboot", "d"},
      {L"CleanFinishWithFail", "dd"},
      {L"TrustPluginSuccess", "d"},
      {L"DisTrustPluginSuccess", "d"},
      {L"PromptKillOrvBHO", "s"},
      {L"PluginVoteUrl", "s"},
      {L"SeePluginNetFriendReviewUrl", "s"},
  };
  // Prompts name their texts: map each formatted prompt to the text it shows.
  std::map<std::wstring, std::string> byText;
  for (const auto& [name, conversions] : formatted) {
    const Attributes* prompt = prompts.Find(name);
    byText[prompt ? Attribute(prompt, L"TextName") : name] = conversions;
  }
  for (const auto& [name, row] : texts.byName) {
    std::wstring value = Attribute(&row, L"Value");
    auto it = byText.find(name);
    std::string expected = it == byText.end() ? "" : it->second;
    EXPECT_EQ(Conversions(value), expected) << Utf8(name) << ": " << Utf8(value);
    if (expected.empty()) {
      EXPECT_EQ(value.find(L'%'), std::wstring::npos) << Utf8(name) << ": " << Utf8(value);
    }
  }
  for (const auto& [name, conversions] : byText) EXPECT_NE(texts.Find(name), nullptr) << Utf8(name);
}

TEST_P(Config, WebAddressesPointAtInventedHosts) {
  Table texts(tables().texts);
  for (const wchar_t* key : {L"PluginVoteUrl", L"SeePluginNetFriendReviewUrl"}) {
    std::wstring url = Attribute(texts.Find(key), L"Value");
    SCOPED_TRACE(Utf8(url));
    ASSERT_EQ(url.rfind(L"http://", 0), 0u);
    std::wstring host = url.substr(7, url.find(L'/', 7) - 7);
    EXPECT_TRUE(host.size() > 8 && host.compare(host.size() - 8, 8, L".example") == 0) << Utf8(host);
    // The vote dialog appends "&id=...&lang=...": the address must already have its query.
    EXPECT_NE(url.find(L'?'), std::wstring::npos);
  }
}

TEST_P(Config, EveryPictureDecodesAtItsSize) {
  restest::GdiPlus gdiplus;
  ASSERT_TRUE(gdiplus.ok());
  Table pictures(tables().pictures);
  ASSERT_FALSE(pictures.byName.empty());
  for (const auto& [name, row] : pictures.byName) {
    std::wstring path = Attribute(&row, L"Path");
    SCOPED_TRACE(Utf8(name) + " " + Utf8(path));
    // Relative to the configuration's folder.
    ASSERT_FALSE(path.empty());
    EXPECT_TRUE(PathIsRelativeW(path.c_str()));
    restest::Picture picture = restest::DecodePictureFile(ConfigFolder() + L"\\" + path);
    ASSERT_TRUE(picture.ok);
    UINT width = 24, height = 24;  // the status prompts' pictures
    if (name.size() > 4 && name.compare(name.size() - 4, 4, L"Star") == 0) width = 80, height = 16;
    if (name == L"BalloonSound") width = 16, height = 16;
    EXPECT_EQ(picture.width, width);
    EXPECT_EQ(picture.height, height);
    // Drawn on any background: transparent at the top-left corner.
    EXPECT_EQ(restest::Picture::Alpha(picture.At(0, 0)), 0);
  }
}

TEST_P(Config, StarStripsShareTheGrayStarsShape) {
  // The list draws the gray strip whole and the coloured one clipped over it: they must cover the
  // same pixels, or a partly coloured rating shows gray edges poking out.
  restest::GdiPlus gdiplus;
  ASSERT_TRUE(gdiplus.ok());
  Table pictures(tables().pictures);
  auto load = [&](const wchar_t* name) {
    return restest::DecodePictureFile(ConfigFolder() + L"\\" + Attribute(pictures.Find(name), L"Path"));
  };
  restest::Picture gray = load(L"GrayStar"), yellow = load(L"YellowStar"), red = load(L"RedStar");
  ASSERT_TRUE(gray.ok && yellow.ok && red.ok);
  ASSERT_EQ(gray.argb.size(), yellow.argb.size());
  ASSERT_EQ(gray.argb.size(), red.argb.size());
  for (size_t i = 0; i < gray.argb.size(); ++i) {
    EXPECT_EQ(restest::Picture::Alpha(gray.argb[i]), restest::Picture::Alpha(yellow.argb[i])) << i;
    EXPECT_EQ(restest::Picture::Alpha(gray.argb[i]), restest::Picture::Alpha(red.argb[i])) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, Config, ::testing::Values(kChinese, kEnglish),
                         [](const ::testing::TestParamInfo<Language>& info) { return std::string(info.param.name); });

// The page asks both files for the same names and fills their texts with the same arguments: the
// English file must hold every key of the Chinese one (and no other), with the same conversions in
// the same order, and the same pictures, prompts and windows behind the names.
TEST(ConfigLanguages, EnglishHoldsTheChineseKeysAndConversions) {
  const ConfigTables& chs = ConfigFiles::Of(kChinese);
  const ConfigTables& enu = ConfigFiles::Of(kEnglish);
  ASSERT_TRUE(chs.loaded) << chs.error;
  ASSERT_TRUE(enu.loaded) << enu.error;
  struct Pair {
    const char* table;
    const std::vector<Attributes>& chs;
    const std::vector<Attributes>& enu;
  };
  for (const Pair& pair : {Pair{"pictures", chs.pictures, enu.pictures}, Pair{"texts", chs.texts, enu.texts},
                           Pair{"prompts", chs.prompts, enu.prompts}, Pair{"windows", chs.windows, enu.windows}}) {
    SCOPED_TRACE(pair.table);
    Table a(pair.chs), b(pair.enu);
    for (const auto& [name, row] : a.byName) {
      SCOPED_TRACE(Utf8(name));
      const Attributes* other = b.Find(name);
      ASSERT_NE(other, nullptr) << "missing in English";
      for (const auto& [attribute, value] : row) {
        if (attribute == L"Value")
          EXPECT_EQ(Conversions(Attribute(other, L"Value")), Conversions(value)) << Utf8(Attribute(other, L"Value"));
        else
          EXPECT_EQ(Attribute(other, attribute.c_str()), value) << Utf8(attribute);
      }
      EXPECT_EQ(other->size(), row.size()) << "other attributes";
    }
    for (const auto& entry : b.byName) EXPECT_NE(a.Find(entry.first), nullptr) << "only in English: " << Utf8(entry.first);
  }
}

}  // namespace
