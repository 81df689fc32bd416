// The data-driven detection engine stand-in, loaded by file and export name and called by slot
// number: its data file, its references, the persistence of clean and trust decisions, the stopping
// of a walk, and the shipped sample plug-ins.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "contracts/Sorvane.h"
#include "tests/suite/SuiteTestUtil.h"

using namespace suitetest;

namespace {

// Two types: the first lists a, b and c, the second d and then a again by its key alone. The tests
// fetch entries by position (a is 0, b is 1, c is 2 in the first type) and compare these texts
// literally, so a change in order or wording has to be followed there. The Fails keys make single
// operations on b and c refuse.
constexpr char kData[] = R"(# test data
[Type]
PluginTypeName=工具栏

[Plugin]
Key=a
Title=甲工具条
CleanType=5
LegacyID=101
Company=甲公司|Jia Co.
Description=甲的说明
Flags=10
Files=C:\a\one.dll
Files=[x64]C:\a\two.dll
Registries=HKLM\SOFTWARE\A

[Plugin]
Key=b
Title=乙助手
CleanType=2
CleanFails=1
TrustFails=1

[Plugin]
Key=c
Title=丙控件
CleanType=1
LegacyID=303
Trusted=1
TrustTime=2024-03-18 14:05:00
UntrustFails=1

[Type]
PluginTypeName=启动项

[Plugin]
Key=d
Title=丁启动项
LegacyID=70001

[Plugin]
Key=a
)";

// Raw-slot views of the engine's objects.
struct Engine {
  static int Release(void* o) { return static_cast<int>(Slot(o, 0)); }
  // Slots that hand out an object through a pointer return 0 for success, while other slots return
  // non-zero for it. The pointer starts as 1, not null, so the check on failure proves that the
  // engine itself cleared it. The caller owes one Release for each type it gets.
  static void* Type(void* control, int i) {
    void* out = reinterpret_cast<void*>(1);
    if (Slot(control, 5, i, &out) != 0) {
      EXPECT_EQ(out, nullptr);
      return nullptr;
    }
    return out;
  }
  // The index counts the entries found by the last walk, so Enumerate has to come first. As with
  // Type, 0 is success and each entry handed out needs its own Release.
  static void* Entry(void* type, int i) {
    void* out = reinterpret_cast<void*>(1);
    if (Slot(type, 7, i, &out) != 0) {
      EXPECT_EQ(out, nullptr);
      return nullptr;
    }
    return out;
  }
  // Non-zero means success, also for a walk that the callback stopped early.
  static int Enumerate(void* type, AntiPluginProgress p = nullptr, void* context = nullptr) {
    return static_cast<int>(Slot(type, 9, p, context));
  }
  static int Count(void* type) { return static_cast<int>(Slot(type, 6)); }
  static std::wstring Property(void* object, const wchar_t* name, int capacity = 260) {
    wchar_t buffer[260] = {L'?'};
    return Slot(object, 2, name, buffer, capacity) ? std::wstring(buffer) : L"<none:" + std::wstring(buffer) + L">";
  }
  // Ownership depends on what is asked for: the safe entry collection is a counted reference that
  // the caller releases, while the upload object is borrowed and must not be released.
  static void* Query(void* object, const wchar_t* name) {
    void* out = reinterpret_cast<void*>(1);
    if (Slot(object, 1, name, &out) != 0) {
      EXPECT_EQ(out, nullptr);
      return nullptr;
    }
    return out;
  }
  // Titles of a type's entries after a full walk; the entries are released again.
  static std::vector<std::wstring> Titles(void* control, int typeIndex) {
    std::vector<std::wstring> titles;
    // A type that cannot be had gives an empty list, which then fails the caller's comparison
    // instead of crashing on a null object.
    void* type = Type(control, typeIndex);
    if (!type) return titles;
    Enumerate(type);
    for (int i = 0; i < Count(type); ++i) {
      void* entry = Entry(type, i);
      titles.push_back(Property(entry, L"Title"));
      Release(entry);
    }
    Release(type);
    return titles;
  }
};

// Each test gets a new fixture, and with it a folder, data file and log of its own. Tests that
// check persistence call Unload and Load in the middle, which leaves the folder in place while the
// module starts afresh.
class SorvaneTest : public testing::Test {
 protected:
  void SetUp() override {
    // The data has to be on disk before a control is initialised, as that is when it is read.
    ASSERT_TRUE(WriteUtf8(data, kData));
    Load();
  }
  void TearDown() override { Unload(); }
  void Load() {
    // The new Library is built before the assignment drops an old one, so calling Load without
    // Unload would merely share the module already in memory, and nothing would be shown about
    // persistence. The four exports are looked up anew because the earlier addresses end with the
    // earlier load.
    module_ = std::make_unique<Library>(std::wstring(TEST_SUITE_DIR) + L"\\Sorvane.dll");
    create_ = module_->Export("AntiWare_CreatePluginControl");
    liveObjects_ = module_->Export("Sorvane_LiveObjects");
    liveReferences_ = module_->Export("Sorvane_LiveReferences");
    releaseErrors_ = module_->Export("Sorvane_ReleaseErrors");
    ASSERT_TRUE(create_ && liveObjects_ && liveReferences_ && releaseErrors_);
  }
  // Release the engine's objects first: their code lies in the module. A second call, as when
  // TearDown follows a test's own Unload, does nothing.
  void Unload() { module_.reset(); }
  // Passing false leaves the control before Initialise, for tests that look at that state or
  // expect the call to fail. The caller releases the control.
  void* NewControl(bool initialise = true) {
    void* control = reinterpret_cast<void*>(Function(create_));
    EXPECT_TRUE(control);
    if (control && initialise) {
      EXPECT_NE(Slot(control, 2), 0u);
    }
    return control;
  }
  int LiveObjects() { return static_cast<int>(Function(liveObjects_)); }
  int LiveReferences() { return static_cast<int>(Function(liveReferences_)); }
  int ReleaseErrors() { return static_cast<int>(Function(releaseErrors_)); }
  // The log lies beside the data file, with .log added to the whole name: plugins.txt.log.
  std::wstring Log() { return FromUtf8(ReadBytes(data + L".log")); }

  TempDir dir;
  // The order of these members matters: the path is built from the folder, and the variable is set
  // from the path. Both are ready before SetUp loads the module.
  std::wstring data = dir / L"plugins.txt";
  ScopedEnv env{L"SORVANE_DATA", data.c_str()};
  std::unique_ptr<Library> module_;
  const void* create_ = nullptr;
  const void* liveObjects_ = nullptr;
  const void* liveReferences_ = nullptr;
  const void* releaseErrors_ = nullptr;
};

TEST_F(SorvaneTest, InitialiseReadsTheDataFile) {
  void* control = NewControl(false);
  EXPECT_EQ(LiveObjects(), 1);
  EXPECT_EQ(Slot(control, 4), 0u) << "no types before Initialise";
  EXPECT_EQ(Engine::Type(control, 0), nullptr);
  EXPECT_NE(Slot(control, 2), 0u);
  EXPECT_EQ(Slot(control, 4), 2u);
  void* type = Engine::Type(control, 1);
  ASSERT_TRUE(type);
  EXPECT_EQ(Engine::Property(type, L"PluginTypeName"), L"启动项");
  EXPECT_EQ(Engine::Property(type, L"Nothing"), L"<none:>");
  EXPECT_EQ(Engine::Type(control, 2), nullptr);
  EXPECT_EQ(Engine::Type(control, -1), nullptr);
  Engine::Release(type);
  EXPECT_EQ(Engine::Release(control), 0);
  EXPECT_EQ(LiveObjects(), 0);
  EXPECT_EQ(LiveReferences(), 0);
}

TEST_F(SorvaneTest, InitialiseFailsWithoutUsableData) {
  struct Case {
    const char* what;
    const char* content;  // null: no file at all
  } cases[] = {{"missing file", nullptr},
               {"line without =", "[Type]\nPluginTypeName=x\n[Plugin]\nTitle\n"},
               {"plug-in before any type", "[Plugin]\nTitle=x\n"},
               {"unknown section", "[Types]\n"},
               {"bad trust time", "[Type]\n[Plugin]\nTrustTime=yesterday\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // SetUp has already written a valid file, which would otherwise be read in the case without
    // one.
    DeleteFileW(data.c_str());
    if (c.content) {
      ASSERT_TRUE(WriteUtf8(data, c.content));
    }
    void* control = NewControl(false);
    EXPECT_EQ(Slot(control, 2), 0u);
    EXPECT_EQ(Slot(control, 4), 0u);
    Engine::Release(control);
  }
  EXPECT_NE(Log().find(L"Initialise failed: line 4"), std::wstring::npos) << "the log names the faulty line";
}

TEST_F(SorvaneTest, SameObjectWhileHeldAndEveryReferenceCounted) {
  void* control = NewControl();
  void* t1 = Engine::Type(control, 0);
  void* t2 = Engine::Type(control, 0);
  EXPECT_EQ(t1, t2);
  EXPECT_EQ(LiveObjects(), 2);
  // One reference to the control and two to the same type object.
  EXPECT_EQ(LiveReferences(), 3);

  // The plug-in "a" is found by both types: the same entry object.
  void* startup = Engine::Type(control, 1);
  Engine::Enumerate(t1);
  Engine::Enumerate(startup);
  ASSERT_EQ(Engine::Count(startup), 2);
  void* fromToolbars = Engine::Entry(t1, 0);
  void* fromStartup = Engine::Entry(startup, 1);
  EXPECT_EQ(fromToolbars, fromStartup);
  EXPECT_EQ(Engine::Property(fromStartup, L"Title"), L"甲工具条");
  // The control, two types and the shared entry. Entries that the walks found but nobody asked for
  // do not count.
  EXPECT_EQ(LiveObjects(), 4);
  // One for the control, two for the first type, one for the second and two for the entry.
  EXPECT_EQ(LiveReferences(), 6);

  // After ResetCache a new object is handed out; the old one stays usable until released.
  Slot(control, 7);
  void* t3 = Engine::Type(control, 0);
  // The old object is still held here, so its address cannot have been reused and the comparison
  // is meaningful.
  EXPECT_NE(t3, t1);
  EXPECT_EQ(Engine::Property(t1, L"PluginTypeName"), L"工具栏");

  for (void* o : {t1, t2, t3, startup, fromToolbars, fromStartup}) Engine::Release(o);
  EXPECT_EQ(LiveObjects(), 1);
  EXPECT_EQ(LiveReferences(), 1);
  EXPECT_EQ(ReleaseErrors(), 0);

  // A surplus release is counted, and harms nothing.
  EXPECT_EQ(Engine::Release(t1), 0);
  EXPECT_EQ(ReleaseErrors(), 1);
  Engine::Release(control);
  EXPECT_EQ(LiveObjects(), 0);
  EXPECT_EQ(LiveReferences(), 0);
}

struct ProgressLog {
  struct Call {
    void* context;
    int reserved;
    std::wstring text;
    int current, total;
  };
  std::vector<Call> calls;
  size_t stopAfter = 1000;
};

// Returning 0 stops the walk. The call is recorded before the limit is checked, so with stopAfter
// at 2 the first call returns 1 (1 < 2), the second returns 0, and both are in the log. The
// context must point to a ProgressLog.
int __stdcall OnProgress(void* context, int reserved, const wchar_t* text, int current, int total) {
  auto* log = static_cast<ProgressLog*>(context);
  log->calls.push_back({context, reserved, text ? text : L"<null>", current, total});
  return log->calls.size() < log->stopAfter ? 1 : 0;
}

TEST_F(SorvaneTest, EnumerateReportsEachFindAndStopsWhenTold) {
  void* control = NewControl();
  void* type = Engine::Type(control, 0);
  EXPECT_EQ(Engine::Count(type), 0) << "nothing is found before the walk";

  ProgressLog log;
  EXPECT_NE(Engine::Enumerate(type, OnProgress, &log), 0);
  ASSERT_EQ(log.calls.size(), 3u);
  const wchar_t* titles[] = {L"甲工具条", L"乙助手", L"丙控件"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(log.calls[i].context, &log);
    EXPECT_EQ(log.calls[i].reserved, 0);
    EXPECT_EQ(log.calls[i].text, titles[i]);
    EXPECT_EQ(log.calls[i].current, i + 1);
    EXPECT_EQ(log.calls[i].total, 3);
  }
  EXPECT_EQ(Engine::Count(type), 3);

  ProgressLog stopping;
  stopping.stopAfter = 2;
  EXPECT_NE(Engine::Enumerate(type, OnProgress, &stopping), 0);
  EXPECT_EQ(stopping.calls.size(), 2u);
  // The same type held three entries after the full walk, so a new walk replaces the earlier finds
  // instead of adding to them.
  EXPECT_EQ(Engine::Count(type), 2) << "the plug-ins found up to the stop";
  EXPECT_EQ(Engine::Entry(type, 2), nullptr);
  void* second = Engine::Entry(type, 1);
  EXPECT_EQ(Engine::Property(second, L"Title"), L"乙助手");
  Engine::Release(second);
  Engine::Release(type);
  Engine::Release(control);
  EXPECT_EQ(LiveObjects(), 0);
}

TEST_F(SorvaneTest, PropertiesFlagsAndStringLists) {
  void* control = NewControl();
  void* type = Engine::Type(control, 0);
  Engine::Enumerate(type);
  void* a = Engine::Entry(type, 0);
  ASSERT_TRUE(a);
  EXPECT_EQ(Engine::Property(a, L"Company"), L"甲公司|Jia Co.");
  EXPECT_EQ(Engine::Property(a, L"CleanType", 5), L"5");
  EXPECT_EQ(Engine::Property(a, L"LegacyID"), L"101");
  // The capacity includes the terminator: 3 leaves room for two characters, and the call still
  // reports success.
  EXPECT_EQ(Engine::Property(a, L"Title", 3), L"甲工") << "a text longer than the buffer is cut";
  EXPECT_EQ(Engine::Property(a, L"IsConfirm"), L"<none:>");
  EXPECT_EQ(Engine::Property(a, L"Key"), L"<none:>") << "the engine's own switches are no properties";
  EXPECT_EQ(Slot(a, 3), 10u);

  int length = -1, count = -1;
  // A null buffer asks only for the sizes. Both numbers start at -1 so that the engine has to
  // write them.
  EXPECT_NE(Slot(a, 10, "Files", static_cast<wchar_t*>(nullptr), &length, &count), 0u);
  // Each text keeps its own terminator: 12 + 1 for the first path and 17 + 1 for the second make
  // 31 characters. The terminators are added one by one because a literal would be cut at the
  // first of them.
  std::wstring expected = std::wstring(L"C:\\a\\one.dll") + L'\0' + L"[x64]C:\\a\\two.dll" + L'\0';
  EXPECT_EQ(length, static_cast<int>(expected.size())) << "terminators included";
  EXPECT_EQ(count, 2);
  std::wstring buffer(length, L'?');
  int small = length - 1;
  EXPECT_EQ(Slot(a, 10, "Files", buffer.data(), &small, &count), 0u) << "a buffer too small is refused";
  // 30 was offered and 31 comes back, so a refused caller learns the size it needs.
  EXPECT_EQ(small, length);
  EXPECT_NE(Slot(a, 10, "Files", buffer.data(), &length, &count), 0u);
  EXPECT_EQ(buffer, expected);

  EXPECT_NE(Slot(a, 10, "Registries", static_cast<wchar_t*>(nullptr), &length, &count), 0u);
  EXPECT_EQ(count, 1);
  // `HKLM\SOFTWARE\A` has 15 characters, plus its terminator.
  EXPECT_EQ(length, 16);
  // An unknown list is a success with nothing in it, unlike an unknown property, which fails.
  EXPECT_NE(Slot(a, 10, "Nothing", static_cast<wchar_t*>(nullptr), &length, &count), 0u);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(count, 0);
  Engine::Release(a);
  Engine::Release(type);
  Engine::Release(control);
}

TEST_F(SorvaneTest, CleanedPlugInsStayGoneAcrossLoads) {
  void* control = NewControl();
  void* type = Engine::Type(control, 0);
  Engine::Enumerate(type);
  void* a = Engine::Entry(type, 0);
  void* b = Engine::Entry(type, 1);
  EXPECT_NE(Slot(a, 4, 0), 0u);
  EXPECT_EQ(Slot(b, 4, 0), 0u) << "b is set to fail its clean";
  for (void* o : {a, b, type}) Engine::Release(o);
  // Titles walks the type again, so this shows what is found after the clean. The failed clean
  // leaves b in place.
  EXPECT_EQ(Engine::Titles(control, 0), (std::vector<std::wstring>{L"乙助手", L"丙控件"}));
  EXPECT_EQ(Engine::Titles(control, 1), (std::vector<std::wstring>{L"丁启动项"})) << "gone from every type";
  Engine::Release(control);

  // With the module gone, only what was stored outside its memory can keep a away in the next
  // load.
  Unload();
  Load();
  control = NewControl();
  EXPECT_EQ(Engine::Titles(control, 0), (std::vector<std::wstring>{L"乙助手", L"丙控件"}));
  Engine::Release(control);
  std::wstring log = Log();
  EXPECT_NE(log.find(L"Clean a\r\n"), std::wstring::npos);
  EXPECT_NE(log.find(L"Clean b failed\r\n"), std::wstring::npos);
}

TEST_F(SorvaneTest, TrustedListFollowsTrustAndUntrust) {
  void* control = NewControl();
  void* type = Engine::Type(control, 0);
  Engine::Enumerate(type);
  void* a = Engine::Entry(type, 0);
  void* b = Engine::Entry(type, 1);
  void* c = Engine::Entry(type, 2);
  EXPECT_EQ(Slot(a, 6), 0u);
  EXPECT_NE(Slot(c, 6), 0u) << "trusted in the data";
  SYSTEMTIME before{};
  GetLocalTime(&before);
  EXPECT_NE(Slot(a, 5), 0u);
  EXPECT_NE(Slot(a, 6), 0u);
  EXPECT_EQ(Slot(b, 5), 0u) << "b is set to fail its trust";

  int objects = LiveObjects();
  void* list = Engine::Query(type, L"IAntiPluginSafeEntryCollection");
  ASSERT_TRUE(list);
  EXPECT_EQ(LiveObjects(), objects + 1) << "the collection is a reference of the caller's";
  // a, trusted just now, and c, trusted by the data.
  ASSERT_EQ(Slot(list, 2), 2u);
  void* safeA = nullptr;
  void* safeC = nullptr;
  EXPECT_EQ(Slot(list, 3, 0, &safeA), 0u);
  EXPECT_EQ(Slot(list, 3, 1, &safeC), 0u);
  void* none = reinterpret_cast<void*>(1);
  EXPECT_NE(Slot(list, 3, 2, &none), 0u);
  EXPECT_EQ(none, nullptr);
  // Safe entries get no Release, and the test uses them only while it still holds the list.
  EXPECT_EQ(LiveObjects(), objects + 1) << "safe entries are borrowed";
  EXPECT_EQ(Engine::Property(safeA, L"Title"), L"甲工具条");
  // The safe entry gives the LegacyID of the data under the name PluginID.
  EXPECT_EQ(Engine::Property(safeA, L"PluginID"), L"101");
  EXPECT_EQ(Engine::Property(safeA, L"Company"), L"甲公司|Jia Co.");
  EXPECT_EQ(Engine::Property(safeA, L"Description"), L"甲的说明");
  SYSTEMTIME t{};
  EXPECT_NE(Slot(safeA, 3, &t), 0u);
  EXPECT_EQ(t.wYear, before.wYear);
  EXPECT_EQ(t.wDay, before.wDay);
  EXPECT_NE(Slot(safeC, 3, &t), 0u);
  EXPECT_EQ(std::vector<int>({t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute}), std::vector<int>({2024, 3, 18, 14, 5}));

  EXPECT_NE(Slot(safeA, 4), 0u);
  // The untrust went through the safe entry, yet the plug-in's own entry must show it at once.
  EXPECT_EQ(Slot(a, 6), 0u);
  EXPECT_EQ(Slot(safeC, 4), 0u) << "c is set to fail its untrust";
  EXPECT_NE(Slot(c, 6), 0u);
  Engine::Release(list);
  void* after = Engine::Query(type, L"IAntiPluginSafeEntryCollection");
  EXPECT_EQ(Slot(after, 2), 1u);
  Engine::Release(after);
  EXPECT_EQ(Engine::Query(type, L"Other"), nullptr);
  for (void* o : {a, b, c, type}) Engine::Release(o);
  Engine::Release(control);

  // The decisions persist: a was untrusted again, c kept its trust.
  Unload();
  Load();
  control = NewControl();
  type = Engine::Type(control, 0);
  Engine::Enumerate(type);
  a = Engine::Entry(type, 0);
  // Still at position 2, as trust, unlike a clean, takes nothing out of the walk.
  c = Engine::Entry(type, 2);
  EXPECT_EQ(Slot(a, 6), 0u);
  EXPECT_NE(Slot(c, 6), 0u);
  EXPECT_NE(Slot(a, 5), 0u);
  for (void* o : {a, c, type}) Engine::Release(o);
  Engine::Release(control);
  Unload();
  Load();
  control = NewControl();
  type = Engine::Type(control, 0);
  // No Enumerate comes before this: the trusted list has to be complete without a walk.
  list = Engine::Query(type, L"IAntiPluginSafeEntryCollection");
  EXPECT_EQ(Slot(list, 2), 2u) << "a trusted again in the previous load";
  Engine::Release(list);
  Engine::Release(type);
  Engine::Release(control);
  EXPECT_EQ(LiveObjects(), 0);
}

TEST_F(SorvaneTest, ControlCallsAreRecorded) {
  void* control = NewControl();
  EXPECT_NE(Slot(control, 3, 88), 0u);
  void* upload = Engine::Query(control, L"IAntiLogUpload");
  ASSERT_TRUE(upload);
  EXPECT_EQ(Engine::Query(control, L"IAntiLogUpload"), upload);
  EXPECT_EQ(LiveObjects(), 1) << "the upload object is borrowed";
  EXPECT_EQ(Engine::Query(control, L"IAntiPluginSafeEntryCollection"), nullptr);
  const char text[] = "/custom.html?utf8=1&type=2";
  // The length leaves out the terminator, which would otherwise be part of the text handed over.
  EXPECT_NE(Slot(upload, 0, text, static_cast<int>(sizeof text - 1)), 0u);
  Slot(control, 8, 4);
  // Only the first two of the five characters are passed, and the log must show just those.
  EXPECT_NE(Slot(control, 9, L"你好，世界", 2), 0u);
  Slot(control, 10);
  void* type = Engine::Type(control, 0);
  Engine::Enumerate(type);
  void* a = Engine::Entry(type, 0);
  Slot(a, 11, 3);
  Engine::Release(a);
  Engine::Release(type);
  Slot(control, 7);
  Engine::Release(control);
  // The whole log is compared, so the order counts and a line for an unlisted call, such as
  // Enumerate or Query, would fail the test.
  EXPECT_EQ(Log(),
            L"Initialise\r\nSetOption 88\r\nUpload /custom.html?utf8=1&type=2\r\nSetRestartMode 4\r\n"
            L"SendText 你好\r\nSignal\r\nSetDecision a 3\r\nResetCache\r\n");
}

// The shipped sample plug-ins cover what the page shows (a copy, so the suite's own state is kept).
TEST_F(SorvaneTest, ShippedSamplesCoverEveryCase) {
  ASSERT_TRUE(CopyFileW((std::wstring(TEST_SUITE_DIR) + L"\\sorvane\\plugins.txt").c_str(), data.c_str(), FALSE));
  void* control = NewControl();
  int types = static_cast<int>(Slot(control, 4));
  EXPECT_GE(types, 6);
  std::set<void*> entries;
  std::set<std::wstring> cleanTypes, legacyIds;
  std::map<std::wstring, int> seen;
  // Every reference is kept to the end. This also keeps the pointers in `entries` unique, since a
  // released entry's address could be given to another.
  std::vector<void*> held;
  for (int i = 0; i < types; ++i) {
    void* type = Engine::Type(control, i);
    held.push_back(type);
    EXPECT_NE(Engine::Property(type, L"PluginTypeName").find(L"<none"), 0u);
    Engine::Enumerate(type);
    for (int j = 0; j < Engine::Count(type); ++j) {
      void* e = Engine::Entry(type, j);
      held.push_back(e);
      // An entry met again is not examined twice, but its second reference is already in `held`
      // and gets its own release.
      if (!entries.insert(e).second) {
        ++seen[L"found by two types"];
        continue;
      }
      std::wstring cleanType = Engine::Property(e, L"CleanType");
      int id = _wtoi(Engine::Property(e, L"LegacyID").c_str());
      cleanTypes.insert(cleanType);
      if (Slot(e, 6)) ++seen[L"trusted"];
      if (id >= 70000) ++seen[L"unrated"];
      if (id == 347) ++seen[L"suite's own helper"];
      // The flags are bits: a value of 10, as in the test data above, has both 2 and 8 set.
      if ((Slot(e, 3) & 2) != 0) ++seen[L"shell restart"];
      if ((Slot(e, 3) & 8) != 0) ++seen[L"browser close"];
      if (Engine::Property(e, L"Company").find(L'|') != std::wstring::npos) ++seen[L"company with |"];
      if (Engine::Property(e, L"Title").find_first_of(L"的件助器条") != std::wstring::npos) ++seen[L"chinese"];
      if (_wcsicmp(Engine::Property(e, L"IsConfirm").c_str(), L"true") == 0 &&
          Engine::Property(e, L"PluginConfirmText").find(L"<none") != 0 &&
          Engine::Property(e, L"PluginConfirmLinkCaption").find(L"<none") != 0 &&
          Engine::Property(e, L"PluginConfirmLinkPath").find(L"<none") != 0)
        ++seen[L"confirmation"];
      int length = 0, count = 0;
      Slot(e, 10, "Files", static_cast<wchar_t*>(nullptr), &length, &count);
      std::wstring files(length, L'\0');
      Slot(e, 10, "Files", files.data(), &length, &count);
      // The list is one run of terminated texts, so a path starts either right after a terminator
      // or at the very beginning; the second test covers the first path.
      if (files.find(std::wstring(1, L'\0') + L"[x64]") != std::wstring::npos || files.rfind(L"[x64]", 0) == 0)
        ++seen[L"x64 file"];
      Slot(e, 10, "Registries", static_cast<wchar_t*>(nullptr), &length, &count);
      if (count > 0) ++seen[L"registries"];
    }
  }
  EXPECT_GE(entries.size(), 12u);
  EXPECT_TRUE(cleanTypes.count(L"1") && cleanTypes.count(L"2") && (cleanTypes.count(L"4") || cleanTypes.count(L"5")));
  for (const wchar_t* what : {L"trusted", L"unrated", L"suite's own helper", L"shell restart", L"browser close",
                              L"company with |", L"chinese", L"confirmation", L"x64 file", L"registries"})
    EXPECT_GT(seen[what], 0) << suitetest::ToUtf8(what);
  // One release for each reference taken, with an entry found by two types appearing twice.
  for (void* o : held) Engine::Release(o);
  Engine::Release(control);
  EXPECT_EQ(LiveObjects(), 0);
}

}  // namespace
