// A file missing on disk is read from the kit's package through a temporary copy. Runs in a process
// of its own with a private temporary folder, so that the copy numbers start at 10000 and no other
// program's files share the folder.
#include <gtest/gtest.h>

#include "framework/ComPtr.h"
#include "services/SuiteServices.h"
#include "tests/uikit/FakeKit.h"
#include "tests/uikit/TestFiles.h"
#include "uikit/UIConfig.h"
#include "uikit/XmlArchive.h"

namespace {

constexpr wchar_t kDeclaration[] = L"version='1.0' encoding='utf-16'";
const std::string kPackaged =
    "<?xml version=\"1.0\"?><Brambix><UIConfig><Text>"
    "<TextItem Used=\"1\" Name=\"FromPackage\" Type=\"t\" Value=\"packaged\"/>"
    "</Text></UIConfig></Brambix>";
const std::string kPlanted = "planted, must stay as it is";

// Points the temporary folder (TMP and TEMP) elsewhere for a scope.
class TempPathOverride {
 public:
  explicit TempPathOverride(const std::wstring& folder) {
    for (int i = 0; i < 2; ++i) {
      wchar_t old[MAX_PATH + 1] = {};
      saved_[i].present = ::GetEnvironmentVariableW(kNames[i], old, MAX_PATH + 1) > 0;
      saved_[i].value = old;
      ::SetEnvironmentVariableW(kNames[i], folder.c_str());
    }
  }
  ~TempPathOverride() {
    for (int i = 0; i < 2; ++i) ::SetEnvironmentVariableW(kNames[i], saved_[i].present ? saved_[i].value.c_str() : nullptr);
  }

 private:
  static constexpr const wchar_t* kNames[2] = {L"TMP", L"TEMP"};
  struct {
    bool present = false;
    std::wstring value;
  } saved_[2];
};

std::wstring CopyName(unsigned number) {
  wchar_t name[32];
  swprintf(name, 32, L"~xm%x.tmp", number);
  return name;
}

TEST(PackagedCopy, ReadThroughAFreshTemporaryFileOnly) {
  fw::ComApartment com;
  testfiles::TempFolder root{L"package"};
  std::wstring temp = root / L"temp";
  testfiles::MakeFolders(temp);
  TempPathOverride privateTemp(temp + L"\\");
  wchar_t seen[MAX_PATH + 1] = {};
  ::GetTempPathW(MAX_PATH + 1, seen);
  ASSERT_EQ(std::wstring(seen), temp + L"\\");

  testkit::FakeKit kit;
  services::SetKitForTesting(&kit);
  std::wstring missing = root / L"config\\Brambix.xml";
  kit.package.Add(missing, kPackaged);

  // The first two names are taken beforehand: a file, and a link to a file elsewhere.
  std::wstring victim = root / L"victim.txt";
  ASSERT_TRUE(testfiles::WriteBytes(victim, kPlanted));
  ASSERT_TRUE(testfiles::WriteBytes(temp + L"\\" + CopyName(10000), kPlanted));
  // (Wine answers yes to making a link but makes none; a plain file stands in then.)
  std::wstring link = temp + L"\\" + CopyName(10001);
  bool linked = ::CreateSymbolicLinkW(link.c_str(), victim.c_str(), 0) && testfiles::Exists(link);
  if (!linked) {
    ASSERT_TRUE(testfiles::WriteBytes(temp + L"\\" + CopyName(10001), kPlanted));
  }

  {
    CXMLArchive archive(missing.c_str(), CXMLArchive::kLoad, kDeclaration);
    ASSERT_TRUE(archive.IsLoaded());
    EXPECT_EQ(archive.SelectItems(L"Brambix/UIConfig/Text/TextItem").GetCount(), 1);
  }
  EXPECT_EQ(kit.package.reads, 1);
  std::string bytes;
  ASSERT_TRUE(testfiles::ReadBytes(temp + L"\\" + CopyName(10000), bytes));
  EXPECT_EQ(bytes, kPlanted);
  ASSERT_TRUE(testfiles::ReadBytes(victim, bytes));
  EXPECT_EQ(bytes, kPlanted);
  // Only the planted names remain: the copy made under the third number is gone.
  EXPECT_EQ(testfiles::List(temp, L"*").size(), 2u);
  EXPECT_FALSE(testfiles::Exists(temp + L"\\" + CopyName(10002)));

  // The store reads the same way, once per table.
  UIConfig config;
  ASSERT_TRUE(config.Load(missing, L"Brambix"));
  std::wstring text;
  EXPECT_TRUE(config.GetText(L"frompackage", text));
  EXPECT_EQ(text, L"packaged");
  EXPECT_EQ(kit.package.reads, 5);
  EXPECT_EQ(testfiles::List(temp, L"*").size(), 2u);

  // When every name it may try is taken, the copy gives up without writing anything.
  for (unsigned n = 10007; n < 10007 + 200; ++n)
    ASSERT_TRUE(testfiles::WriteBytes(temp + L"\\" + CopyName(n), kPlanted));
  {
    CXMLArchive archive(missing.c_str(), CXMLArchive::kLoad, kDeclaration);
    EXPECT_FALSE(archive.IsLoaded());
  }
  EXPECT_EQ(testfiles::List(temp, L"*").size(), 202u);
  ASSERT_TRUE(testfiles::ReadBytes(temp + L"\\" + CopyName(10007), bytes));
  EXPECT_EQ(bytes, kPlanted);

  services::SetKitForTesting(nullptr);
}

TEST(PackagedCopy, NothingPackagedNothingLoaded) {
  fw::ComApartment com;
  testkit::FakeKit kit;
  services::SetKitForTesting(&kit);
  testfiles::TempFolder root{L"nopackage"};
  CXMLArchive archive((root / L"absent.xml").c_str(), CXMLArchive::kLoad, kDeclaration);
  EXPECT_FALSE(archive.IsLoaded());
  EXPECT_EQ(kit.package.reads, 0);
  services::SetKitForTesting(nullptr);
}

}  // namespace
