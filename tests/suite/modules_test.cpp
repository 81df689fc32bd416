// The detail engine, localisation and common-services stand-ins, loaded as the page loads them (by
// file and export name) and called by slot number.
#include <gtest/gtest.h>

#include <cstring>

#include "contracts/Kelpra.h"
#include "contracts/Lexora.h"
#include "contracts/OrvCommon.h"
#include "tests/suite/SuiteTestUtil.h"

using namespace suitetest;

namespace {

// Path of a module in the suite's build folder. The tests that need their own settings copy the
// file from there.
std::wstring SuiteFile(const wchar_t* name) { return std::wstring(TEST_SUITE_DIR) + L"\\" + name; }

// Makes EXPECT_EQ compare characters; two raw pointers would be compared by address.
std::wstring Text(const wchar_t* buffer) { return buffer; }

// ---- Kelpra ----

TEST(Kelpra, EveryExportByName) {
  Library kelpra(SuiteFile(L"Kelpra.dll"));
  ASSERT_TRUE(kelpra.get());
  for (const char* name : kKelpraExports) EXPECT_TRUE(kelpra.Export(name)) << name;
}

// Fills a zeroed table, checks the known offsets and clears them again. Whatever is still not zero
// afterwards was written outside those offsets.
TEST(Kelpra, LibraryTableIsFilledOnlyAtItsOffsets) {
  Library kelpra(SuiteFile(L"Kelpra.dll"));
  const void* init = kelpra.Export("EngLib_Init");
  ASSERT_TRUE(init);

  unsigned char table[kKelpraTableSize] = {};
  std::int32_t size = kKelpraTableSize;
  // The first four bytes carry the table's size, which the caller sets before the call. Using
  // memcpy avoids an unaligned access through a cast pointer.
  std::memcpy(table, &size, 4);
  EXPECT_NE(Function(init, table), 0u);
  std::uint32_t previous = 0;
  for (int offset : kKelpraTableOffsets) {
    std::uint32_t address = 0;
    std::memcpy(&address, table + offset, 4);
    EXPECT_NE(address, 0u) << offset;
    // Compares each address only with the one before it, which catches a single function repeated
    // in neighbouring entries.
    EXPECT_NE(address, previous) << offset;
    previous = address;
    std::memset(table + offset, 0, 4);
  }
  // The size was set by the test itself, so it is cleared as well before the whole table is
  // compared with zero.
  std::memset(table, 0, 4);
  for (int i = 0; i < kKelpraTableSize; ++i) ASSERT_EQ(table[i], 0) << "byte " << i << " written";

  // A table of another size is refused and left alone.
  unsigned char other[kKelpraTableSize] = {};
  // The buffer keeps its full length and only the stated size differs, so a wrong write would stay
  // inside it and be seen by the loop, which skips the size field.
  size = 256;
  std::memcpy(other, &size, 4);
  EXPECT_EQ(Function(init, other), 0u);
  for (int i = 4; i < kKelpraTableSize; ++i) ASSERT_EQ(other[i], 0);
  EXPECT_EQ(Function(init, static_cast<void*>(nullptr)), 0u);
}

// ---- Lexora ----

// A private copy of the module, so that a test can give it its own "Lexora.ini".
class LexoraTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CopyFileW(SuiteFile(L"Lexora.dll").c_str(), (dir / L"Lexora.dll").c_str(), FALSE));
  }
  // Loads the private copy and returns the object that its export stores through the pointer
  // argument. The object belongs to the module, so it is valid only while lexora_ holds the
  // library. Tests may write Lexora.ini before or after this call.
  void* Load() {
    lexora_ = std::make_unique<Library>(dir / L"Lexora.dll");
    const void* create = lexora_->Export("CreateLexora");
    EXPECT_TRUE(create);
    if (!create) return nullptr;
    void* object = nullptr;
    Function(create, &object);
    return object;
  }
  // Asks for the localised module in the current language: slot 4 gives the language id that slot
  // 9 takes. The capacity can be made smaller than the real buffer to test the limit.
  std::wstring ResourcePath(void* lexora, const wchar_t* module, int capacity = 1024) {
    // The question mark shows whether a failing call really empties the buffer instead of leaving
    // it untouched.
    wchar_t buffer[1024] = {L'?'};
    int id = static_cast<int>(Slot(lexora, 4));
    if (!Slot(lexora, 9, module, id, 0, buffer, capacity)) {
      EXPECT_EQ(buffer[0], 0) << "a failed answer leaves an empty text";
      return L"<none>";
    }
    return buffer;
  }

  // Declared before lexora_ so that it is destroyed after it: Windows does not delete a DLL that
  // is still loaded, and the folder holds the copy.
  TempDir dir;
  std::unique_ptr<Library> lexora_;
};

TEST_F(LexoraTest, DefaultLanguageIsSimplifiedChinese) {
  void* lexora = Load();
  ASSERT_TRUE(lexora);
  EXPECT_EQ(Slot(lexora, 4), 2052u);
  EXPECT_EQ(Slot(lexora, 11), 936u);
  wchar_t name[260] = {};
  EXPECT_NE(Slot(lexora, 7, name, 260), 0u);
  EXPECT_EQ(Text(name), L"chs");
  // The name "chs" needs four characters with its terminator, so a capacity of 3 is one short.
  EXPECT_EQ(Slot(lexora, 7, name, 3), 0u) << "a name that does not fit is refused";

  void* again = nullptr;
  Function(lexora_->Export("CreateLexora"), &again);
  EXPECT_EQ(again, lexora) << "the object is the module's own";
}

TEST_F(LexoraTest, ResourceModulePathOnlyWhenThatFileExists) {
  void* lexora = Load();
  ASSERT_TRUE(lexora);
  std::wstring suite = dir / L"suite";
  MakeFolders(suite + L"\\lang\\chs");
  // The content is only a placeholder: the lookup tests whether the file exists and does not load
  // it.
  ASSERT_TRUE(WriteUtf8(suite + L"\\lang\\chs\\Brambix.dll", "MZ"));
  std::wstring expected = suite + L"\\lang\\chs\\Brambix.dll";

  // The page hands over its module folder with "..\" still in it.
  std::wstring unresolved = suite + L"\\Brambix\\..\\";
  // Slot 8 sets the base folder. The expected path has no ".." in it, so the module must resolve
  // the folder, not just append to it.
  EXPECT_NE(Slot(lexora, 8, unresolved.c_str()), 0u);
  std::wstring module = suite + L"\\Brambix\\Brambix.dll";
  EXPECT_EQ(ResourcePath(lexora, module.c_str()), expected);
  EXPECT_EQ(ResourcePath(lexora, L"Brambix.dll"), expected) << "only the file name of the module counts";
  EXPECT_EQ(ResourcePath(lexora, L"C:\\x\\Other.dll"), L"<none>") << "no localised module for Other.dll";
  // The size does not count the terminator, so this capacity is one too small and the next call,
  // with one more, fits exactly.
  EXPECT_EQ(ResourcePath(lexora, module.c_str(), static_cast<int>(expected.size())), L"<none>")
      << "a path one character too long for the buffer";
  EXPECT_EQ(ResourcePath(lexora, module.c_str(), static_cast<int>(expected.size()) + 1), expected);

  EXPECT_NE(Slot(lexora, 8, suite.c_str()), 0u);
  EXPECT_EQ(ResourcePath(lexora, module.c_str()), expected) << "a base folder without the trailing separator";
}

TEST_F(LexoraTest, SettingsFileBesideTheModuleChangesTheLanguage) {
  ASSERT_TRUE(WriteUtf8(dir / L"Lexora.ini", "[Language]\r\nName=cht\r\nId=1028\r\nCodePage=950\r\n"));
  void* lexora = Load();
  ASSERT_TRUE(lexora);
  EXPECT_EQ(Slot(lexora, 4), 1028u);
  EXPECT_EQ(Slot(lexora, 11), 950u);
  wchar_t name[260] = {};
  Slot(lexora, 7, name, 260);
  EXPECT_EQ(Text(name), L"cht");

  MakeFolders(dir / L"lang\\cht");
  MakeFolders(dir / L"lang\\chs");
  ASSERT_TRUE(WriteUtf8(dir / L"lang\\chs\\Brambix.dll", "MZ"));
  // From here on the base folder is the one that holds the module, with a language folder for cht
  // and one for chs.
  Slot(lexora, 8, dir.path().c_str());
  EXPECT_EQ(ResourcePath(lexora, L"Brambix.dll"), L"<none>") << "only the chosen language's folder counts";
  ASSERT_TRUE(WriteUtf8(dir / L"lang\\cht\\Brambix.dll", "MZ"));
  // The file appeared after the previous question and is found at once, so a negative answer must
  // not be remembered.
  EXPECT_EQ(ResourcePath(lexora, L"Brambix.dll"), dir / L"lang\\cht\\Brambix.dll");
}

// The language name alone gives the id and code page; without a name the user's interface language
// decides (the test's Wine runs a Chinese locale, but the rule is checked for whatever it reports).
TEST_F(LexoraTest, LanguageFollowsTheNameOrTheUserInterface) {
  const bool englishUser = PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_ENGLISH;
  struct Case {
    const char* settings;  // nullptr: no Lexora.ini
    std::wstring name;
    unsigned id, codePage;
  };
  // What to expect when the settings name no language: enu for an English user interface, chs for
  // any other.
  const Case chs{nullptr, L"chs", 2052, 936}, enu{nullptr, L"enu", 1033, 1252};
  const Case& user = englishUser ? enu : chs;
  // An id or code page beside a name replaces just that value: enu with Id=2057 keeps code page
  // 1252. Without a name both are ignored and the user's language decides, as it does when the
  // section or the whole file is missing.
  const Case cases[] = {
      {"[Language]\r\nName=enu\r\n", L"enu", 1033, 1252},
      {"[Language]\r\nName=chs\r\n", L"chs", 2052, 936},
      {"[Language]\r\nName=enu\r\nId=2057\r\n", L"enu", 2057, 1252},
      {"[Language]\r\nName=enu\r\nCodePage=65001\r\n", L"enu", 1033, 65001},
      {"[Language]\r\nId=1033\r\nCodePage=1252\r\n", user.name, user.id, user.codePage},
      {"[Other]\r\nName=enu\r\n", user.name, user.id, user.codePage},
      {nullptr, user.name, user.id, user.codePage},
  };
  // Loaded once for all cases, so the settings change under a running module. Each query has to
  // read the file again; values kept from the first case would fail the later ones.
  void* lexora = Load();
  ASSERT_TRUE(lexora);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings ? c.settings : "no Lexora.ini");
    DeleteFileW((dir / L"Lexora.ini").c_str());
    if (c.settings) {
      ASSERT_TRUE(WriteUtf8(dir / L"Lexora.ini", c.settings));
    }
    wchar_t name[260] = {};
    EXPECT_NE(Slot(lexora, 7, name, 260), 0u);
    EXPECT_EQ(Text(name), c.name);
    EXPECT_EQ(Slot(lexora, 4), c.id);
    EXPECT_EQ(Slot(lexora, 11), c.codePage);
  }
}

// A language with its own configuration keeps its module in res\, so that the page finds that
// configuration two folders up; the module beside it is the answer only without one in res\.
TEST_F(LexoraTest, ResourceModuleInResFolderComesFirst) {
  ASSERT_TRUE(WriteUtf8(dir / L"Lexora.ini", "[Language]\r\nName=enu\r\n"));
  void* lexora = Load();
  ASSERT_TRUE(lexora);
  Slot(lexora, 8, dir.path().c_str());
  // The res folder exists from the start but is empty, so the first answer also shows that the
  // folder alone does not count, only the file in it.
  MakeFolders(dir / L"lang\\enu\\res");
  ASSERT_TRUE(WriteUtf8(dir / L"lang\\enu\\Brambix.dll", "MZ"));
  EXPECT_EQ(ResourcePath(lexora, L"Brambix.dll"), dir / L"lang\\enu\\Brambix.dll");
  ASSERT_TRUE(WriteUtf8(dir / L"lang\\enu\\res\\Brambix.dll", "MZ"));
  EXPECT_EQ(ResourcePath(lexora, L"Brambix.dll"), dir / L"lang\\enu\\res\\Brambix.dll");
}

// ---- OrvCommon ----

constexpr char kSettings[] =
    "[Service]\r\nProductId=TSL-TEST-1\r\nUserNumber=4711\r\nMachineId=MACHINE-ABC\r\n";

class OrvCommonTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CopyFileW(SuiteFile(L"OrvCommon.dll").c_str(), (dir / L"OrvCommon.dll").c_str(), FALSE));
  }
  // Fetches the objects the tests call: slots 0 and 1 of the instance give service and paths, and
  // a separate export gives the manager. The answers are 32-bit values turned back into pointers.
  // They belong to the module and must not be used after Unload.
  void Load() {
    module_ = std::make_unique<Library>(dir / L"OrvCommon.dll");
    const void* instance = module_->Export("GetOrvCommonInstance");
    const void* history = module_->Export("GetOrvProductHistoryManager");
    ASSERT_TRUE(instance && history);
    void* common = reinterpret_cast<void*>(Function(instance));
    ASSERT_TRUE(common);
    service = reinterpret_cast<void*>(Slot(common, 0));
    paths = reinterpret_cast<void*>(Slot(common, 1));
    manager = reinterpret_cast<void*>(Function(history));
    ASSERT_TRUE(service && paths && manager);
    EXPECT_EQ(reinterpret_cast<void*>(Function(instance)), common) << "the instance is the module's own";
  }
  void Unload() { module_.reset(); }
  std::wstring ServiceText(int slot, int capacity = 260) {
    wchar_t buffer[260] = {L'?'};
    return Slot(service, slot, buffer, capacity) ? std::wstring(buffer) : L"<none:" + std::wstring(buffer) + L">";
  }
  std::wstring Find(const wchar_t* name, int capacity = 1024) {
    wchar_t buffer[1024] = {L'?'};
    return Slot(paths, 3, 0, name, buffer, capacity) ? std::wstring(buffer) : L"<none:" + std::wstring(buffer) + L">";
  }

  // Has to outlive module_, because the folder can be removed only after the copied DLL in it is
  // unloaded.
  TempDir dir;
  std::unique_ptr<Library> module_;
  void* service = nullptr;
  void* paths = nullptr;
  void* manager = nullptr;
};

TEST_F(OrvCommonTest, IdentityComesFromTheSettingsFile) {
  Load();
  EXPECT_EQ(ServiceText(0), L"<none:>") << "no settings file yet";
  EXPECT_EQ(Slot(service, 1), 0u);
  // Written after the module was loaded and first asked, so the identity must be read on each call
  // and not kept from the start.
  ASSERT_TRUE(WriteUtf8(dir / L"OrvCommon.ini", kSettings));
  EXPECT_EQ(ServiceText(0), L"TSL-TEST-1");
  EXPECT_EQ(Slot(service, 1), 4711u);
  EXPECT_EQ(ServiceText(2), L"MACHINE-ABC");
  // MACHINE-ABC has 11 characters and needs 12 with its terminator.
  EXPECT_EQ(ServiceText(2, 11), L"<none:>") << "an identifier that does not fit is not cut";
}

TEST_F(OrvCommonTest, RecordOnlyRequestsAreRecordedNotCarriedOut) {
  // With these switches the requests end up as lines in files beside the module, so the test
  // neither sends a report, opens an address nor restarts the computer. They must be in place
  // before the first request.
  ASSERT_TRUE(WriteUtf8(dir / L"OrvCommon.ini",
                        "[RecordOnly]\r\nSendReport=1\r\nOpenAddress=1\r\nRestartComputer=1\r\n"));
  Load();
  // Bars, commas and ampersands are in the address on purpose: the record has to keep it character
  // for character.
  std::wstring report = L"http://stats.example/?met=au&li=1203|,2210|,&uid=4711&pid=TSL&m=ABC";
  EXPECT_NE(Slot(service, 4, report.c_str()), 0u);
  EXPECT_NE(Slot(service, 4, L"http://stats.example/?second"), 0u);
  EXPECT_EQ(Slot(service, 4, static_cast<const wchar_t*>(nullptr)), 0u);
  EXPECT_NE(Slot(service, 12, L"http://www.example/搜索?q=插件"), 0u);
  EXPECT_NE(Slot(service, 14), 0u);
  // The whole file is compared, which also shows that the null request added no line and that the
  // second report was appended, not written over the first.
  EXPECT_EQ(ReadBytes(dir / L"reports.log"), ToUtf8(report) + "\r\nhttp://stats.example/?second\r\n");
  EXPECT_EQ(ReadBytes(dir / L"opened.log"), ToUtf8(L"http://www.example/搜索?q=插件\r\n"));
  EXPECT_EQ(ReadBytes(dir / L"restart.log"), "RestartComputer\r\n");
}

TEST_F(OrvCommonTest, EnvironmentMovesSettingsAndRecords) {
  TempDir state;
  ASSERT_TRUE(WriteUtf8(state / L"OrvCommon.ini", "[Service]\r\nProductId=FROM-ENV\r\n[RecordOnly]\r\nSendReport=1\r\n"));
  // Set before the module is loaded. The copy stays in dir and only its settings and records move
  // to state.
  ScopedEnv env(L"ORVCOMMON_DIR", state.path().c_str());
  Load();
  EXPECT_EQ(ServiceText(0), L"FROM-ENV");
  Slot(service, 4, L"http://x/");
  EXPECT_EQ(ReadBytes(state / L"reports.log"), "http://x/\r\n");
  EXPECT_FALSE(Exists(dir / L"reports.log"));
}

TEST_F(OrvCommonTest, FindFileAnswersOnlyForPlainNamesInTheConfigFolder) {
  Load();
  EXPECT_EQ(Find(L"Brambix.xml"), L"<none:>");
  MakeFolders(dir / L"lang\\config");
  std::wstring xml = dir / L"lang\\config\\Brambix.xml";
  ASSERT_TRUE(WriteUtf8(xml, "<Brambix/>"));
  EXPECT_EQ(Find(L"Brambix.xml"), xml);
  // The answer repeats the caller's spelling of the name, not the one on disk.
  EXPECT_EQ(Find(L"brambix.XML"), dir / L"lang\\config\\brambix.XML") << "file names do not tell case apart";
  EXPECT_EQ(Find(L"Other.xml"), L"<none:>");
  // From lang\config this leads to the module's own copy, a file that exists, so the refusal is
  // due to the folder parts in the name and not to a missing file.
  EXPECT_EQ(Find(L"..\\..\\OrvCommon.dll"), L"<none:>");
  EXPECT_EQ(Find(L"C:\\windows\\win.ini"), L"<none:>");
  EXPECT_EQ(Find(L"Brambix.xml", static_cast<int>(xml.size())), L"<none:>") << "a path is never cut";
}

TEST_F(OrvCommonTest, HistoryCountersAccumulateAcrossLoads) {
  Load();
  // The last argument says whether a missing counter may be created: 0 only looks it up, 1 creates
  // it. The lookups below show that names ignore case and that one name keeps giving the same
  // counter.
  EXPECT_EQ(Slot(manager, 4, L"brambix", 0), 0u) << "no counter until asked to create one";
  void* counter = reinterpret_cast<void*>(Slot(manager, 4, L"brambix", 1));
  ASSERT_TRUE(counter);
  EXPECT_EQ(reinterpret_cast<void*>(Slot(manager, 4, L"brambix", 1)), counter);
  EXPECT_EQ(reinterpret_cast<void*>(Slot(manager, 4, L"BRAMBIX", 0)), counter);
  Slot(counter, 3, 3);
  Slot(counter, 3, 4);
  // Slot 1 commits the counters to history.ini; the two additions of 3 and 4 are saved as 7.
  EXPECT_NE(Slot(manager, 1, 0), 0u);
  EXPECT_NE(ReadBytes(dir / L"history.ini").find("brambix=7"), std::string::npos);

  // Must come before Load, which loads the new library before it lets go of the old one. Without
  // this the module would never leave memory, and the total could come from there instead of from
  // the file.
  Unload();
  Load();
  counter = reinterpret_cast<void*>(Slot(manager, 4, L"brambix", 0));
  ASSERT_TRUE(counter) << "a committed counter exists without being created again";
  // The saved 7 plus 2 gives the 9 expected in the file.
  Slot(counter, 3, 2);
  Slot(manager, 1, 0);
  EXPECT_NE(ReadBytes(dir / L"history.ini").find("brambix=9"), std::string::npos);
}

// Uses the module in the suite folder itself, not a copy, so the settings delivered beside it are
// tested. Only the presence of the values is checked, so they may change.
TEST(OrvCommonSuite, ShippedSettingsGiveAnIdentity) {
  Library module(SuiteFile(L"OrvCommon.dll"));
  const void* instance = module.Export("GetOrvCommonInstance");
  ASSERT_TRUE(instance);
  void* service = reinterpret_cast<void*>(Slot(reinterpret_cast<void*>(Function(instance)), 0));
  wchar_t buffer[260] = {};
  EXPECT_NE(Slot(service, 0, buffer, 260), 0u);
  EXPECT_NE(buffer[0], 0);
  EXPECT_NE(Slot(service, 2, buffer, 260), 0u);
  EXPECT_NE(Slot(service, 1), 0u);
}

}  // namespace
