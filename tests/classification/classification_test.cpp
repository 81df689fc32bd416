// Sorting a plug-in's registry entries and files into categories, with the Wine prefix's real
// special folders, and reading the engine's string lists.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/EntryClassification.h"
#include "framework/Handles.h"
#include "tests/classification/FakePluginEntry.h"

namespace {

// Asks the system for the folder, so the expected paths follow the account that runs the tests. A
// failed lookup is reported with its csidl and the test goes on.
std::wstring Folder(int csidl, DWORD type = SHGFP_TYPE_CURRENT) {
  wchar_t path[MAX_PATH] = {};
  EXPECT_TRUE(SUCCEEDED(::SHGetFolderPathW(nullptr, csidl, nullptr, type, path))) << csidl;
  return path;
}

// Makes wide text printable in the narrow failure messages. With -1 as the length, n includes the
// terminator: "abc" gives n = 4 and a string of 3, whose own terminator receives the fourth
// character. An empty text gives n = 1 and skips the second call.
std::string Utf8(const std::wstring& s) {
  int n = ::WideCharToMultiByte(CP_UTF8, 0, s.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? n - 1 : 0, '\0');
  if (n > 1) ::WideCharToMultiByte(CP_UTF8, 0, s.c_str(), -1, out.data(), n, nullptr, nullptr);
  return out;
}

// The single record that one entry gives.
EntryCategoryRecord ClassifyOne(const std::wstring& entry) {
  // A fresh set for each call keeps records of earlier entries out. If nothing was stored, a blank
  // record is returned, so the caller's comparisons fail instead of reading past the end of the
  // set.
  EntryCategorySet set;
  EXPECT_EQ(ClassifyRegistryEntries({entry}, set), 1) << Utf8(entry);
  return set.empty() ? EntryCategoryRecord{} : *set.begin();
}

// One table row: the entry as it is passed in, and the category and description that it has to
// get.
struct Case {
  std::wstring entry;
  std::wstring category;
  std::wstring description;
};

// The rows also fix which rule wins where several fit: the toolbar key lies under HKLM\SOFTWARE
// too, yet has to come out as IE Toolbar and not as Program Registry. New rules therefore have to
// keep the order of the checks. The mixed case of the entries shows that matching ignores case.
TEST(Classification, RegistryKeysByTable) {
  const std::vector<Case> cases = {
      {L"HKLM\\SOFTWARE\\Microsoft\\Internet Explorer\\Toolbar", L"IE Toolbar", L"该插件添加了IE工具条"},
      {L"HKLM\\Software\\Microsoft\\Internet Explorer\\AdvancedOptions\\Foo", L"IE Advanced Options",
       L"该插件添加了IE高级选项额外项"},
      {L"HKLM\\Software\\Microsoft\\Internet Explorer\\Extensions\\{1}", L"IE Extensions",
       L"该插件添加了IE工具栏额外项"},
      {L"HKCU\\Software\\Microsoft\\Internet Explorer\\URLSearchHooks", L"IE URL Search Hooks",
       L"该插件添加了IE地址栏挂钩"},
      {L"HKLM\\SOFTWARE\\Microsoft\\Code Store Database\\Distribution Units\\{2}", L"ActiveX",
       L"该插件添加了ActiveX对象"},
      {L"HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Browser Helper Objects\\{3}", L"BHO",
       L"该插件添加了浏览器辅助对象"},
      {L"HKCU\\Software\\Microsoft\\Internet Explorer\\MenuExt\\Send", L"IE Menu Extensions",
       L"该插件添加了IE右键菜单项"},
      // Substring, not prefix.
      {L"[x] hklm\\software\\microsoft\\internet explorer\\toolbar\\{4}", L"IE Toolbar", L"该插件添加了IE工具条"},
      {L"HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Foo", L"Application Setup Infomation",
       L"该插件添加了软件安装/卸载项"},
      {L"HKLM\\SOFTWARE\\Classes\\Installer\\Products\\ABC", L"Application Setup Infomation",
       L"该插件添加了软件安装/卸载项"},
      // The run keys carry no hive: any hive matches, before the program keys.
      {L"HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run", L"Auto Run", L"该插件添加了Windows自启动项"},
      {L"HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce\\x", L"Auto Run", L"该插件添加了Windows自启动项"},
      {L"HKU\\S-1-5-21-1\\Software\\Microsoft\\Windows\\CurrentVersion\\RunServices", L"Auto Run",
       L"该插件添加了Windows自启动项"},
      {L"HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\\Run\\y", L"Auto Run",
       L"该插件添加了Windows自启动项"},
      {L"HKLM\\SOFTWARE\\Vendor\\Tool", L"Program Registry", L"该插件添加了程序注册表项"},
      {L"HKCU\\Software\\Vendor", L"Program Registry", L"该插件添加了程序注册表项"},
      // The program keys come before the COM keys.
      {L"HKLM\\SOFTWARE\\Classes\\CLSID\\{5}", L"Program Registry", L"该插件添加了程序注册表项"},
      {L"HKCR\\CLSID\\{6}\\InprocServer32", L"Com Registry", L"该插件添加了COM组件注册表项"},
      {L"HKCR\\TypeLib\\{7}", L"Com Registry", L"该插件添加了COM组件注册表项"},
      {L"HKCR\\Interface\\{8}", L"Com Registry", L"该插件添加了COM组件注册表项"},
      {L"HKCR\\Vendor.Tool.1", L"Com Registry", L"该插件添加了COM组件注册表项"},
      // A hive given by number, or anything else, is "Others".
      {L"HKU\\S-1-5-21-1\\Software\\Vendor", L"Others", L"其他类别"},
      {L"C:\\Program Files\\Vendor\\tool.dll", L"Others", L"其他类别"},
      {L"", L"Others", L"其他类别"},
  };
  for (const Case& c : cases) {
    EntryCategoryRecord r = ClassifyOne(c.entry);
    EXPECT_EQ(std::wstring(r.category), c.category) << Utf8(c.entry);
    EXPECT_EQ(std::wstring(r.description), c.description) << Utf8(c.entry);
    // The record stores the entry in lower case, so the expected text is lowered before the
    // comparison.
    EXPECT_EQ(std::wstring(r.path), classification::ToLower(c.entry)) << Utf8(c.entry);
  }
}

// Favourites, programs and application data each appear once as the user's folder and once as the
// common one, and both have to lead to the same category. The common favourites are looked up by
// their default path, the other folders by their current one.
TEST(Classification, FoldersOfThePrefix) {
  const std::vector<Case> cases = {
      {Folder(CSIDL_FAVORITES) + L"\\Links\\Vendor.url", L"IE Favorites", L"该插件添加了IE收藏夹快捷方式"},
      {Folder(CSIDL_COMMON_FAVORITES, SHGFP_TYPE_DEFAULT) + L"\\Shop.url", L"IE Favorites",
       L"该插件添加了IE收藏夹快捷方式"},
      {Folder(CSIDL_PROGRAMS) + L"\\Vendor\\Tool.lnk", L"Start Menu Item", L"该插件添加了开始菜单快捷方式"},
      {Folder(CSIDL_COMMON_PROGRAMS) + L"\\Vendor.lnk", L"Start Menu Item", L"该插件添加了开始菜单快捷方式"},
      {Folder(CSIDL_APPDATA) + L"\\Vendor\\settings.ini", L"Application Configuration File",
       L"该插件添加了应用程序配置文件"},
      {Folder(CSIDL_COMMON_APPDATA) + L"\\Vendor\\cache.dat", L"Application Configuration File",
       L"该插件添加了应用程序配置文件"},
  };
  for (const Case& c : cases) {
    EntryCategoryRecord r = ClassifyOne(c.entry);
    EXPECT_EQ(std::wstring(r.category), c.category) << Utf8(c.entry);
    EXPECT_EQ(std::wstring(r.description), c.description) << Utf8(c.entry);
  }
}

// A file named by its short form is classified by its long form.
TEST(Classification, ShortFileNamesAreExpanded) {
  // The folder and file names are both too long for the 8.3 form, so their short aliases differ
  // from the names given here.
  const std::wstring folder = Folder(CSIDL_FAVORITES) + L"\\Brambix long folder name";
  ::CreateDirectoryW(folder.c_str(), nullptr);
  const std::wstring file = folder + L"\\A long favourite name.url";
  {
    // The handle is closed at the end of this block. It shares nothing, so the file could not be
    // deleted at the end of the test while it was open.
    fw::FileHandle h(::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    ASSERT_TRUE(h);
  }
  wchar_t shortPath[MAX_PATH] = {};
  // A result of 0 means that the call failed and shortPath holds nothing to test with.
  ASSERT_GT(::GetShortPathNameW(file.c_str(), shortPath, MAX_PATH), 0u);
  const std::wstring lowered = classification::ToLower(shortPath);
  // Makes sure that the input really is shortened. If the long folder name were still in it, the
  // checks below would pass without any expansion taking place.
  ASSERT_EQ(lowered.find(classification::ToLower(Folder(CSIDL_FAVORITES) + L"\\Brambix long")),
            std::wstring::npos)
      << "the short form should hide the long folder name: " << Utf8(lowered);

  auto [category, description] = ClassifyEntry(lowered);
  EXPECT_EQ(category, L"IE Favorites");
  EXPECT_EQ(description, L"该插件添加了IE收藏夹快捷方式");

  ::DeleteFileW(file.c_str());
  ::RemoveDirectoryW(folder.c_str());
}

// Three entries give two records, because both toolbar keys fall into one category. The order
// follows the category and not the input: BHO comes first although its entry is the last one.
TEST(Classification, OneRecordPerCategoryInKeyOrder) {
  EntryCategorySet set;
  const std::vector<std::wstring> entries = {
      L"HKLM\\SOFTWARE\\Microsoft\\Internet Explorer\\Toolbar\\{First}",
      L"HKLM\\SOFTWARE\\Microsoft\\Internet Explorer\\Toolbar\\{Second}",
      L"HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Browser Helper Objects\\{Bho}",
  };
  ASSERT_EQ(ClassifyRegistryEntries(entries, set), 2);
  auto it = set.begin();
  EXPECT_EQ(std::wstring(it->category), L"BHO");
  EXPECT_EQ(std::wstring(it->path),
            L"hklm\\software\\microsoft\\windows\\currentversion\\explorer\\browser helper objects\\{bho}");
  ++it;
  EXPECT_EQ(std::wstring(it->category), L"IE Toolbar");
  // The first entry of a category supplies the path; {Second} does not replace it.
  EXPECT_EQ(std::wstring(it->path), L"hklm\\software\\microsoft\\internet explorer\\toolbar\\{first}");
}

// One entry for each of fifteen categories, given out of order. Those that start with "software"
// have no hive at all, which works because these keys are matched anywhere in the entry.
TEST(Classification, EveryCategoryInAlphabeticalOrderOfKeys) {
  EntryCategorySet set;
  const std::vector<std::wstring> entries = {
      L"HKCR\\x", L"c:\\x", L"HKLM\\SOFTWARE\\x", L"HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run",
      L"HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\x", Folder(CSIDL_APPDATA) + L"\\x",
      Folder(CSIDL_PROGRAMS) + L"\\x", Folder(CSIDL_FAVORITES) + L"\\x",
      L"software\\microsoft\\internet explorer\\menuext", L"software\\microsoft\\internet explorer\\urlsearchhooks",
      L"software\\microsoft\\internet explorer\\toolbar", L"software\\microsoft\\internet explorer\\extensions",
      L"software\\microsoft\\internet explorer\\advancedoptions",
      L"software\\microsoft\\windows\\currentversion\\explorer\\browser helper objects",
      L"software\\microsoft\\code store database\\distribution units"};
  // As many records as entries: a smaller number would mean that two entries fell into the same
  // category.
  ASSERT_EQ(ClassifyRegistryEntries(entries, set), 15);
  const std::vector<std::wstring> expected = {
      L"ActiveX", L"Application Configuration File", L"Application Setup Infomation", L"Auto Run", L"BHO",
      L"Com Registry", L"IE Advanced Options", L"IE Extensions", L"IE Favorites", L"IE Menu Extensions",
      L"IE Toolbar", L"IE URL Search Hooks", L"Others", L"Program Registry", L"Start Menu Item"};
  std::vector<std::wstring> got;
  for (const EntryCategoryRecord& r : set) got.push_back(r.category);
  EXPECT_EQ(got, expected);
}

TEST(Classification, SizeLimitsAndCuts) {
  EntryCategorySet set;
  // The marker shows that a refused call leaves the set alone: it has to be the sole record still,
  // both after the empty list and after the one with 1001 entries.
  EntryCategoryRecord marker;
  wcscpy(marker.category, L"marker");
  set.insert(marker);

  EXPECT_EQ(ClassifyRegistryEntries({}, set), 0);
  EXPECT_EQ(set.size(), 1u) << "an empty list leaves the set alone";

  std::vector<std::wstring> many(1001, L"HKCR\\CLSID\\{x}");
  EXPECT_EQ(ClassifyRegistryEntries(many, set), 0);
  ASSERT_EQ(set.size(), 1u) << "1001 entries leave the set alone";
  EXPECT_EQ(std::wstring(set.begin()->category), L"marker");

  // Dropping one entry gives 1000, the largest size accepted. All of them are the same key, so the
  // result is a single record.
  many.pop_back();
  EXPECT_EQ(ClassifyRegistryEntries(many, set), 1) << "1000 entries are classified";
  EXPECT_EQ(std::wstring(set.begin()->category), L"Com Registry");

  // The stored path is cut at 2047 characters.
  std::wstring longKey = L"HKCR\\CLSID\\{" + std::wstring(3000, L'A');
  // The key has 12 + 3000 = 3012 characters. The stored path keeps the 12 of the prefix and 2035
  // of the letters, in lower case.
  EntryCategoryRecord r = ClassifyOne(longKey);
  EXPECT_EQ(std::wstring(r.path), classification::ToLower(longKey.substr(0, 2047)));
}

// Two records of which neither is less than the other count as equal in an ordered set, so
// categories that differ only in case would share one record.
TEST(Classification, CategoryOrderIgnoresCase) {
  EntryCategoryLess less;
  EntryCategoryRecord a, b;
  wcscpy(a.category, L"ActiveX");
  wcscpy(b.category, L"activex");
  EXPECT_FALSE(less(a, b));
  EXPECT_FALSE(less(b, a));
  wcscpy(b.category, L"bho");
  EXPECT_TRUE(less(a, b));
  wcscpy(a.category, L"Auto Run");
  wcscpy(b.category, L"Application Setup Infomation");
  // "Application" sorts before "Auto" because p comes before u in the second place.
  EXPECT_TRUE(less(b, a));
}

// Six strings go in and five come out. The one of 2047 characters is the longest that is kept, and
// the one of 2048 is skipped without ending the walk, as "last" still arrives. The empty string is
// an item of its own and does not end the list.
TEST(MultiString, ReadsTheEnginesList) {
  FakePluginEntry entry;
  entry.lists["Registries"] = {L"HKCR\\a", L"", L"HKLM\\b", std::wstring(2047, L'k'), std::wstring(2048, L'x'),
                               L"last"};
  // The old content has to disappear: a successful read replaces the vector and does not append to
  // it.
  std::vector<std::wstring> out = {L"old"};
  ASSERT_TRUE(ReadMultiStringProperty(&entry, "Registries", out));
  const std::vector<std::wstring> expected = {L"HKCR\\a", L"", L"HKLM\\b", std::wstring(2047, L'k'), L"last"};
  EXPECT_EQ(out, expected) << "strings of 2048 characters or more are left out";

  // Another list of the same entry.
  entry.lists["Files"] = {L"c:\\a.dll"};
  // The same vector is used again, so the five strings from before have to give way to the single
  // new one.
  ASSERT_TRUE(ReadMultiStringProperty(&entry, "Files", out));
  EXPECT_EQ(out, std::vector<std::wstring>{L"c:\\a.dll"});
}

TEST(MultiString, FailuresAndEmptyLists) {
  std::vector<std::wstring> out = {L"old"};
  // A null entry is reported as a failure, and the old content is cleared all the same.
  EXPECT_FALSE(ReadMultiStringProperty(nullptr, "Files", out));
  EXPECT_TRUE(out.empty());

  FakePluginEntry entry;
  out = {L"old"};
  // The fake knows no list of this name and answers the size query with success, length 0 and
  // count 0.
  EXPECT_TRUE(ReadMultiStringProperty(&entry, "Files", out)) << "no strings is an empty list";
  EXPECT_TRUE(out.empty());

  entry.lists["Files"] = {L"a", L"b"};
  // The fake answers a null buffer with the sizes and a real buffer with the strings. The two
  // flags make one of these steps fail at a time, while strings are there to be read, and either
  // failure has to fail the whole read.
  entry.failSizeQuery = true;
  EXPECT_FALSE(ReadMultiStringProperty(&entry, "Files", out));
  entry.failSizeQuery = false;
  entry.failFillQuery = true;
  EXPECT_FALSE(ReadMultiStringProperty(&entry, "Files", out));
  EXPECT_TRUE(out.empty());
}

TEST(MultiString, WalkStaysInsideTheBuffer) {
  FakePluginEntry entry;
  // The count limits the walk.
  entry.rawLists["Files"] = std::wstring(L"one\0two\0three\0", 14);
  // The 14 characters hold three terminated strings of 4, 4 and 6, but the count announces two, so
  // "three" must not be returned. The explicit length is needed because the literal would
  // otherwise end at its first terminator.
  entry.rawCounts["Files"] = 2;
  std::vector<std::wstring> out;
  ASSERT_TRUE(ReadMultiStringProperty(&entry, "Files", out));
  EXPECT_EQ(out, (std::vector<std::wstring>{L"one", L"two"}));

  // A count larger than what is there, and a last string without its terminator.
  entry.rawLists["Files"] = std::wstring(L"one\0two", 7);
  // The 7 characters are "one", its terminator and "two". Five strings are announced, so the walk
  // has to stop at the end of the buffer, and the unterminated "two" still counts as a string.
  entry.rawCounts["Files"] = 5;
  ASSERT_TRUE(ReadMultiStringProperty(&entry, "Files", out));
  EXPECT_EQ(out, (std::vector<std::wstring>{L"one", L"two"}));
}

}  // namespace
