// The XML archive over real files: path walking, attribute reading, the integer rule, and the
// documents it must refuse (malformed, with a document type, with external or expanding entities).
#include <gtest/gtest.h>

#include "framework/ComPtr.h"
#include "services/SuiteServices.h"
#include "tests/uikit/KitChoice.h"
#include "tests/uikit/TestFiles.h"
#include "uikit/XmlArchive.h"

namespace {

constexpr wchar_t kDeclaration[] = L"version='1.0' encoding='utf-16'";

class ArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override { services::SetKitForTesting(&kit_); }
  // Fixture members die after TearDown, so the pointer is withdrawn while kit_ still exists.
  void TearDown() override { services::SetKitForTesting(nullptr); }

  // Adds the UTF-8 declaration itself, so the body must start at the root element. A failed write
  // is reported but does not stop the test.
  std::wstring WriteXml(const std::wstring& name, const std::wstring& body) {
    std::wstring path = folder_ / name;
    EXPECT_TRUE(testfiles::WriteUtf8(path, L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + body));
    return path;
  }

  // Joins the Name attributes with commas, so two items give "a,b" and an empty list gives an
  // empty string. An item without Name shows as "?", which keeps it apart from no item at all.
  static std::wstring NamesOf(const CXMLArchiveItemList& list) {
    std::wstring names;
    for (int i = 0; i < list.GetCount(); ++i) {
      std::wstring name;
      list.GetItem(i).GetString(L"Name", name, L"?");
      names += (i ? L"," : L"") + name;
    }
    return names;
  }

  fw::ComApartment com_;
  testkit::FakeKit kit_;
  testfiles::TempFolder folder_{L"xml"};
};

TEST_F(ArchiveTest, PathWalksFromFirstMatchToFirstMatch) {
  std::wstring path = WriteXml(L"walk.xml", LR"(
<Brambix>
  <UIConfig Name="u1">
    <Text Name="t1"><TextItem Name="a"/><TextItem Name="b"/></Text>
    <Text Name="t2"><TextItem Name="c"/></Text>
  </UIConfig>
  <UIConfig Name="u2"><Text Name="t3"><TextItem Name="d"/></Text></UIConfig>
  <Group><Item Name="g1"/></Group>
  <Group><Item Name="g2"/><Item Name="g3"/></Group>
</Brambix>)");
  CXMLArchive archive(path.c_str(), CXMLArchive::kLoad, kDeclaration);
  ASSERT_TRUE(archive.IsLoaded());

  // The path proper has 30 characters, so 2018 slashes bring it to exactly 2048, the longest
  // accepted length. The walk ends at the first empty component, so the added slashes still select
  // a and b.
  const std::wstring longest = L"Brambix/UIConfig/Text/TextItem" + std::wstring(2048 - 30, L'/');
  // Brambix has no Name and would show as "?" if it were selected, so the empty result expected
  // for the one-component path means that no item was found.
  struct Case {
    std::wstring path;
    const wchar_t* names;
  } cases[] = {
      {L"Brambix/UIConfig/Text/TextItem", L"a,b"},
      {L"Brambix\\UIConfig/Text\\TextItem", L"a,b"},
      {L"Brambix\\UIConfig\\Text\\TextItem", L"a,b"},
      {L"Brambix/UIConfig/Text/TextItem/", L"a,b"},
      {L"Brambix/UIConfig/Text/TextItem\\", L"a,b"},
      {L"Group/Item", L"g1"},                       // only the first Group is searched
      {L"Brambix/UIConfig/Text", L"t1,t2"},         // all matches of the last component
      {L"Brambix/UIConfig//TextItem", L"u1,u2"},    // an empty component ends the walk
      {L"Brambix/Text/TextItem", L"a,b"},           // matches are descendants, not only children
      {L"Brambix/Nothing/TextItem", L""},
      {L"Nothing/UIConfig", L""},
      {L"Brambix", L""},
      {L"", L""},
      {longest, L"a,b"},
      {longest + L"/", L""},                        // longer than 2048 characters
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testfiles::ToUtf8(c.path.substr(0, 60)));
    EXPECT_EQ(NamesOf(archive.SelectItems(c.path.c_str())), c.names);
  }
}

TEST_F(ArchiveTest, ItemsOutsideTheListAreEmpty) {
  std::wstring path = WriteXml(L"items.xml", LR"(<R><L><I Name="x"/><I Name="y"/></L></R>)");
  CXMLArchive archive(path.c_str(), CXMLArchive::kLoad, kDeclaration);
  CXMLArchiveItemList list = archive.SelectItems(L"R/L/I");
  ASSERT_EQ(list.GetCount(), 2);
  CXMLArchiveItemList copy = list;
  EXPECT_EQ(NamesOf(copy), L"x,y");
  for (int index : {-1, 2, 100}) {
    CXMLArchiveItem item = list.GetItem(index);
    EXPECT_TRUE(item.IsEmpty());
    std::wstring text = L"before";
    EXPECT_FALSE(item.GetString(L"Name", text, L"fallback"));
    EXPECT_EQ(text, L"fallback");
    int number = 0;
    // GetInt returns true even for an empty item, so its result cannot tell a default from a value
    // that was read; GetString's can.
    EXPECT_TRUE(item.GetInt(L"Name", number, 7));
    EXPECT_EQ(number, 7);
  }
  EXPECT_TRUE(CXMLArchiveItemList().GetItem(0).IsEmpty());
}

TEST_F(ArchiveTest, StringAttributes) {
  std::wstring path = WriteXml(L"strings.xml", LR"(<R><L><I Name="  spaced  " Empty="" Chinese="插件"/></L></R>)");
  CXMLArchive archive(path.c_str(), CXMLArchive::kLoad, kDeclaration);
  CXMLArchiveItem item = archive.SelectItems(L"R/L/I").GetItem(0);
  ASSERT_FALSE(item.IsEmpty());
  std::wstring text;
  EXPECT_TRUE(item.GetString(L"Name", text, L"d"));
  EXPECT_EQ(text, L"  spaced  ");
  EXPECT_TRUE(item.GetString(L"Empty", text, L"d"));
  EXPECT_EQ(text, L"");
  EXPECT_TRUE(item.GetString(L"Chinese", text, L"d"));
  EXPECT_EQ(text, L"插件");
  EXPECT_FALSE(item.GetString(L"Absent", text, L"d"));
  EXPECT_EQ(text, L"d");
  // An empty attribute name differs from an absent attribute: GetString fails and leaves the
  // target as it was, without writing the default. GetInt does write its default for an empty
  // name.
  text = L"untouched";
  EXPECT_FALSE(item.GetString(L"", text, L"d"));
  EXPECT_EQ(text, L"untouched");
}

// Reading stops at the first character that does not fit: 12abc gives 12, 0x1G gives 1 and abc
// gives 0. Hex digits fill a signed 32-bit int, so 0xFFFFFFFF, with ten characters, is -1.
// 0x123456789 has eleven, is read as decimal and stops at the x, giving 0.
TEST_F(ArchiveTest, IntegerRule) {
  struct Case {
    // Goes into the file unescaped, so &#9; reaches the reader as a tab, while a literal tab would
    // be normalised to a space.
    const wchar_t* text;  // as written in the attribute
    int value;
  } cases[] = {
      {L"0x1F", 31},        {L"0X1f", 31},       {L" 12", 12},         {L"&#9; 12", 12},
      {L"0x", 0},           {L"abc", 0},         {L"-7", -7},          {L"+8", 8},
      {L"12abc", 12},       {L"0x1G", 1},        {L"  0x10", 16},      {L"0xFFFFFFFF", -1},
      {L"0x7fffffff", 2147483647},               {L"0x123456789", 0},  // eleven characters: decimal
      {L"", 0},             {L"   ", 0},         {L"0", 0},
  };
  std::wstring body = L"<R><L><I ";
  for (size_t i = 0; i < std::size(cases); ++i) body += L"v" + std::to_wstring(i) + L"=\"" + cases[i].text + L"\" ";
  body += L"/></L></R>";
  std::wstring path = WriteXml(L"ints.xml", body);
  CXMLArchive archive(path.c_str(), CXMLArchive::kLoad, kDeclaration);
  CXMLArchiveItem item = archive.SelectItems(L"R/L/I").GetItem(0);
  ASSERT_FALSE(item.IsEmpty());
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(testfiles::ToUtf8(cases[i].text));
    // Neither this start value nor the default 5 is an expected result, so a target left unwritten
    // or a default used by mistake shows up.
    int value = -12345;
    EXPECT_TRUE(item.GetInt((L"v" + std::to_wstring(i)).c_str(), value, 5));
    EXPECT_EQ(value, cases[i].value);
  }
  int value = 0;
  EXPECT_TRUE(item.GetInt(L"Absent", value, 5));
  EXPECT_EQ(value, 5);
  EXPECT_TRUE(item.GetInt(L"", value, 6));
  EXPECT_EQ(value, 6);
}

TEST_F(ArchiveTest, Utf16FileLoads) {
  std::wstring path = folder_ / L"utf16.xml";
  ASSERT_TRUE(testfiles::WriteUtf16(path, L"<?xml version=\"1.0\" encoding=\"UTF-16\"?><R><L><I Name=\"宽\"/></L></R>"));
  CXMLArchive archive(path.c_str(), CXMLArchive::kLoad, kDeclaration);
  ASSERT_TRUE(archive.IsLoaded());
  EXPECT_EQ(NamesOf(archive.SelectItems(L"R/L/I")), L"宽");
}

TEST_F(ArchiveTest, NothingLoadsWithoutKit) {
  services::SetKitForTesting(nullptr);  // and there is no kit beside the test program
  std::wstring path = WriteXml(L"nokit.xml", L"<R><L><I/></L></R>");
  CXMLArchive archive(path.c_str(), CXMLArchive::kLoad, kDeclaration);
  EXPECT_FALSE(archive.IsLoaded());
  EXPECT_EQ(archive.SelectItems(L"R/L/I").GetCount(), 0);
}

// A named pipe stands in for a file that must never be opened: connecting to it is observable.
class TrapPipe {
 public:
  TrapPipe() {
    name_ = L"\\\\.\\pipe\\brambix-trap-" + std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(++serial_);
    // One instance only, and overlapped, so the connect below returns at once instead of waiting
    // for a client.
    pipe_ = ::CreateNamedPipeW(name_.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED, PIPE_TYPE_BYTE, 1, 4096,
                               4096, 0, nullptr);
    // Manual reset, so asking opened() does not consume the signal.
    event_ = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    overlapped_.hEvent = event_;
    // A client that arrives between creation and this call makes it fail with ERROR_PIPE_CONNECTED
    // and leaves the event unset, so it is set by hand. The usual failure, ERROR_IO_PENDING, needs
    // nothing.
    if (!::ConnectNamedPipe(pipe_, &overlapped_) && ::GetLastError() == ERROR_PIPE_CONNECTED) ::SetEvent(event_);
  }
  ~TrapPipe() {
    ::CloseHandle(pipe_);
    ::CloseHandle(event_);
  }
  // Check this first: without a pipe nothing can connect, and opened() would stay false as if
  // nobody had tried.
  bool valid() const { return pipe_ != INVALID_HANDLE_VALUE; }
  const std::wstring& name() const { return name_; }
  bool opened() const { return ::WaitForSingleObject(event_, 0) == WAIT_OBJECT_0; }

 private:
  static inline int serial_ = 0;
  std::wstring name_;
  HANDLE pipe_ = INVALID_HANDLE_VALUE;
  HANDLE event_ = nullptr;
  OVERLAPPED overlapped_{};
};

class RefusedDocumentTest : public ::testing::TestWithParam<testkit::Kind> {
 protected:
  void SetUp() override {
    kit_ = testkit::KitOf(GetParam());
    if (!kit_) GTEST_SKIP() << "the suite's kit is not built";
    services::SetKitForTesting(kit_);
  }
  void TearDown() override { services::SetKitForTesting(nullptr); }

  // Takes the whole document, declaration included, so that empty and odd files can be written. A
  // refused archive must also give no items for r/e.
  bool Loads(const std::wstring& name, const std::wstring& body) {
    std::wstring path = folder_ / name;
    EXPECT_TRUE(testfiles::WriteUtf8(path, body));
    CXMLArchive archive(path.c_str(), CXMLArchive::kLoad, kDeclaration);
    if (archive.IsLoaded()) return true;
    EXPECT_EQ(archive.SelectItems(L"r/e").GetCount(), 0);
    return false;
  }

  fw::ComApartment com_;
  ISkivra* kit_ = nullptr;
  testfiles::TempFolder folder_{L"refuse"};
};

TEST_P(RefusedDocumentTest, WellFormedDocumentLoads) {
  EXPECT_TRUE(Loads(L"good.xml", L"<?xml version=\"1.0\"?><r><e a=\"1\"/></r>"));
}

TEST_P(RefusedDocumentTest, MalformedDocuments) {
  EXPECT_FALSE(Loads(L"unclosed.xml", L"<?xml version=\"1.0\"?><r><e a=\"1\"></r>"));
  EXPECT_FALSE(Loads(L"empty.xml", L""));
  EXPECT_FALSE(Loads(L"garbage.xml", L"\x01\x02 not xml"));
  // The declaration is optional, so the second root element is what makes this malformed.
  EXPECT_FALSE(Loads(L"twice.xml", L"<r/><r/>"));
}

TEST_P(RefusedDocumentTest, DocumentTypeIsRefused) {
  // Well formed, with an internal subset and no entities, so none of those can be the reason for
  // the refusal.
  EXPECT_FALSE(Loads(L"dtd.xml", L"<?xml version=\"1.0\"?><!DOCTYPE r [<!ELEMENT r ANY>]><r><e/></r>"));
}

TEST_P(RefusedDocumentTest, ExternalEntitiesAreNeverOpened) {
  TrapPipe entityTarget, subsetTarget;
  ASSERT_TRUE(entityTarget.valid() && subsetTarget.valid());
  std::wstring secret = folder_ / L"secret.txt";
  ASSERT_TRUE(testfiles::WriteUtf8(secret, L"SECRET-CONTENT"));
  std::wstring secretUrl = L"file:///" + secret;

  // Entity p names the pipe, which shows an attempt to open it; s names a file that exists, so a
  // missing target does not explain the refusal.
  EXPECT_FALSE(Loads(L"entity.xml", L"<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY p SYSTEM \"" + entityTarget.name() +
                                        L"\"><!ENTITY s SYSTEM \"" + secretUrl + L"\">]>\n<r><e a=\"x\">&p;&s;</e></r>"));
  EXPECT_FALSE(Loads(L"subset.xml",
                     L"<?xml version=\"1.0\"?>\n<!DOCTYPE r SYSTEM \"" + subsetTarget.name() + L"\">\n<r><e/></r>"));
  // Checked before the trap is tried below, because the event stays set once a client has
  // connected.
  EXPECT_FALSE(entityTarget.opened());
  EXPECT_FALSE(subsetTarget.opened());

  // The trap works: opening the pipe is seen.
  HANDLE client = ::CreateFileW(entityTarget.name().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(client, INVALID_HANDLE_VALUE);
  ::CloseHandle(client);
  EXPECT_TRUE(entityTarget.opened());
}

TEST_P(RefusedDocumentTest, ExpandingEntitiesEndAndAreRefused) {
  std::wstring laughs = L"<?xml version=\"1.0\"?>\n<!DOCTYPE r [\n<!ENTITY l0 \"lol\">\n";
  // Each level refers ten times to the one below, so l9 stands for 10^9 copies of lol, or 3 * 10^9
  // characters. The load has to be refused before such text is built, or the test would not end in
  // reasonable time.
  for (int i = 1; i <= 9; ++i) {
    laughs += L"<!ENTITY l" + std::to_wstring(i) + L" \"";
    for (int k = 0; k < 10; ++k) laughs += L"&l" + std::to_wstring(i - 1) + L";";
    laughs += L"\">\n";
  }
  laughs += L"]>\n<r><e a=\"&l9;\">&l9;</e></r>";
  EXPECT_FALSE(Loads(L"laughs.xml", laughs));

  // One large entity referenced many times (quadratic growth when substituted).
  std::wstring quadratic = L"<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY a \"" + std::wstring(50000, L'x') +
                           L"\">]>\n<r><e>";
  // 20000 references to 50000 characters make 10^9 from a file of about 110000. Nothing is nested,
  // so a limit on depth alone would not stop it.
  for (int i = 0; i < 20000; ++i) quadratic += L"&a;";
  quadratic += L"</e></r>";
  EXPECT_FALSE(Loads(L"quadratic.xml", quadratic));
}

INSTANTIATE_TEST_SUITE_P(Kits, RefusedDocumentTest, ::testing::Values(testkit::Kind::Fake, testkit::Kind::Suite),
                         [](const auto& info) { return testkit::KindName(info.param); });

}  // namespace
