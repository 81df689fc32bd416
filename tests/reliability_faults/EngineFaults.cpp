// A detection engine that misbehaves: null types and entries, each call failing in turn, texts at
// and beyond the page's buffers, the same entry under several types, an engine that stalls in
// Enumerate or Clean and ignores the cancel, a clean that fails for every item, and a structured
// exception on the scan or clean thread. The fake engine of the engine's tests lives in the child
// (the suite's Sorvane.dll hands the page its objects), so each case shapes it in code.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/EngineProperty.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/engine/fakes/FakeEngine.h"
#include "tests/page/PageHarness.h"
#include "tests/page/SuiteLayout.h"
#include "tests/reliability_faults/FaultCase.h"

using namespace pagetest;

namespace {

constexpr wchar_t kScanFail[] = L"扫描未能启动，请稍后重新扫描。";
constexpr wchar_t kFinished[] = L"扫描完成，";
constexpr wchar_t kCancelled[] = L"扫描已取消，";
constexpr int kBufferChars = 2048;  // the largest buffer the page hands the engine for a text
constexpr int kFieldChars = 260;    // the buffer of a record's text fields
constexpr DWORD kAnswerMs = 5000;    // a page that has not answered a message by then is stuck

bool StartsWith(const std::wstring& text, const wchar_t* prefix) { return text.rfind(prefix, 0) == 0; }

// ---- The parent: one case per fault, each in a suite folder with the fake engine.

struct EngineCase {
  const char* name;
};

class EngineFaults : public ::testing::TestWithParam<EngineCase> {};

TEST_P(EngineFaults, HostLivesAndPageAnswers) {
  LayoutSpec spec;
  spec.engine = Engine::kFake;
  reliability::RunCase(spec, std::string("ChildEngine.") + GetParam().name, L"");
}

INSTANTIATE_TEST_SUITE_P(
    Reliability, EngineFaults,
    ::testing::Values(EngineCase{"NullTypesAndEntries"}, EngineCase{"GetTypeFails"}, EngineCase{"EnumerateFails"},
                      EngineCase{"EntryCountFails"}, EngineCase{"GetEntryFails"}, EngineCase{"PropertiesFail"},
                      EngineCase{"InitialiseFails"}, EngineCase{"TrustListFails"}, EngineCase{"TrustFails"},
                      EngineCase{"TextsAtAndBeyondTheBuffers"}, EngineCase{"SameEntryUnderSeveralTypes"},
                      EngineCase{"StallInEnumerate"}, EngineCase{"StallInEnumerateAtFinalStop"},
                      EngineCase{"StallInClean"}, EngineCase{"StallInCleanAtFinalStop"},
                      EngineCase{"EveryCleanFails"}, EngineCase{"RaisedExceptionInScan"},
                      EngineCase{"NullWriteInScan"}, EngineCase{"NullWriteInClean"},
                      EngineCase{"NullWriteInCleanLog"}, EngineCase{"ThousandAndOneRegistryEntries"}),
    [](const ::testing::TestParamInfo<EngineCase>& info) { return std::string(info.param.name); });

// ---- The child's engine.

class FaultEngine {
 public:
  FaultEngine() : binding_(ExeFolder() + L"\\Sorvane.dll") { fake::SetCurrentEngine(&engine); }
  ~FaultEngine() { fake::SetCurrentEngine(nullptr); }
  FaultEngine(const FaultEngine&) = delete;
  FaultEngine& operator=(const FaultEngine&) = delete;
  bool ok() const { return binding_.ok(); }

  // A plug-in with clean type 5 (bad-rated, found ticked) or 2 (cleanable).
  static void Describe(fake::Entry* entry, int cleanType, int legacyId) {
    entry->props.Set(L"CleanType", std::to_wstring(cleanType));
    entry->props.Set(L"LegacyID", std::to_wstring(legacyId));
    entry->props.Set(L"Company", L"某公司|Co.");
  }
  fake::Entry* Plugin(fake::Type* type, const std::wstring& title, int cleanType = 5) {
    fake::Entry* entry = engine.AddEntry(title);
    Describe(entry, cleanType, 1000 + static_cast<int>(engine.entries().size()));
    type->entries.push_back(entry);
    return entry;
  }
  fake::Type* AddType(const std::wstring& name) {
    fake::Type* type = engine.AddType(name);
    type->safe = engine.AddSafeCollection();
    return type;
  }
  // A type of the child's own making (a subclass), placed in the engine's list of types.
  void Add(fake::Type* type) { engine.control.types.push_back(type); }

  fake::Engine engine;

 private:
  enginetest::FakeSorvaneBinding binding_;
};

// Answers on a thread of its own whether `window` handles a message within kAnswerMs.
bool Answers(HWND window) {
  std::atomic<bool> answered{false};
  std::thread asker([&] {
    DWORD_PTR result = 0;
    answered = ::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, kAnswerMs, &result) != 0;
  });
  // The window's thread is this one: serve the question while it waits.
  PumpUntil([&] { return answered.load(); }, kAnswerMs + 1000);
  asker.join();
  return answered;
}

void StartPage(HostedPage& page) {
  ASSERT_TRUE(page.Create());
  page.Activate();
}

void Scan(HostedPage& page) {
  page.Click(kScan);
  if (!Shown(page.Item(kScan)) && !Shown(page.Item(kCancel))) page.Click(kStart);
}

void ScanToEnd(HostedPage& page) {
  page.Click(kStart);
  ASSERT_TRUE(page.WaitForIdle()) << "the scan did not end";
}

void CleanTicked(HostedPage& page) {
  ::SendMessageW(page.page(), WM_COMMAND, MAKEWPARAM(kClean, BN_CLICKED), 0);
}

// The page after a job: idle again, answering, and the host may close it.
void ExpectUsable(HostedPage& page) {
  EXPECT_TRUE(page.WaitForIdle());
  EXPECT_TRUE(Answers(page.page()));
  EXPECT_EQ(page.entry()->QueryClose(), 1);
}

int RowCount(const HostedPage& page) { return ListView_GetItemCount(page.Item(kList)); }

// Plug-in rows: the list also holds one heading row per group.
int PluginRows(const HostedPage& page) {
  int n = 0;
  for (const Row& row : Rows(page.Item(kList)))
    if (row.text[0].find(L"（") == std::wstring::npos) ++n;
  return n;
}

// ---- Null and failing calls.

TEST(ChildEngine, NullTypesAndEntries) {
  FaultEngine fe;
  ASSERT_TRUE(fe.ok());
  fe.engine.control.types.push_back(nullptr);  // GetType fails here
  fake::Type* type = fe.AddType(L"浏览器工具栏");
  for (int i = 0; i < 6; ++i) fe.Plugin(type, L"插件" + std::to_wstring(i));
  type->nullEntries = {1, 4};
  type->failingEntries = {2};
  fe.engine.control.types.push_back(nullptr);
  HostedPage page;
  StartPage(page);
  ScanToEnd(page);
  EXPECT_TRUE(StartsWith(page.Title(), kFinished)) << Utf8(page.Title());
  EXPECT_EQ(PluginRows(page), 3);
  ExpectUsable(page);
}

// A type or entry call that fails for all of them; the scan still ends and the page works.
void ScanWithFailure(const std::function<void(FaultEngine&, fake::Type*)>& breakIt, bool expectRows) {
  FaultEngine fe;
  ASSERT_TRUE(fe.ok());
  fake::Type* type = fe.AddType(L"浏览器工具栏");
  for (int i = 0; i < 4; ++i) fe.Plugin(type, L"插件" + std::to_wstring(i));
  breakIt(fe, type);
  HostedPage page;
  StartPage(page);
  ScanToEnd(page);
  EXPECT_FALSE(page.Title().empty());
  EXPECT_EQ(PluginRows(page) > 0, expectRows);
  if (expectRows) {
    CleanTicked(page);
    EXPECT_TRUE(page.WaitForIdle());
  }
  ExpectUsable(page);
}

TEST(ChildEngine, GetTypeFails) {
  ScanWithFailure([](FaultEngine& fe, fake::Type*) { fe.engine.control.types.assign(3, nullptr); }, false);
}

TEST(ChildEngine, EnumerateFails) {
  ScanWithFailure([](FaultEngine&, fake::Type* type) { type->enumerateResult = 0; }, false);
}

// An engine that says it found entries it cannot hand out.
class LyingCountType : public fake::Type {
 public:
  using fake::Type::Type;
  int CONTRACT_CALL EntryCount() override { return count; }
  int count = 0;
};

TEST(ChildEngine, EntryCountFails) {
  FaultEngine fe;
  ASSERT_TRUE(fe.ok());
  LyingCountType negative(L"浏览器工具栏"), huge(L"开机启动项");
  negative.count = -1;
  huge.count = 100000;
  fe.Add(&negative);
  fe.Add(&huge);
  HostedPage page;
  StartPage(page);
  ScanToEnd(page);
  EXPECT_EQ(PluginRows(page), 0);
  ExpectUsable(page);
}

TEST(ChildEngine, GetEntryFails) {
  ScanWithFailure([](FaultEngine&, fake::Type* type) { type->failingEntries = {0, 1, 2, 3}; }, false);
}

// Entries whose every property is unreadable: no title, no clean type, no company.
class MuteEntry : public fake::Entry {
 public:
  int CONTRACT_CALL GetProperty(const wchar_t*, wchar_t* buffer, int capacity) override {
    if (capacity > 0) buffer[0] = L'\0';
    return 0;
  }
  int CONTRACT_CALL GetStrings(const char*, wchar_t*, int*, int*) override { return 0; }
};

TEST(ChildEngine, PropertiesFail) {
  FaultEngine fe;
  ASSERT_TRUE(fe.ok());
  fake::Type* type = fe.AddType(L"浏览器工具栏");
  MuteEntry mute[3];
  for (auto& m : mute) type->entries.push_back(&m);
  HostedPage page;
  StartPage(page);
  ScanToEnd(page);
  EXPECT_FALSE(page.Title().empty());
  ::SendMessageW(page.page(), kMsgShowAll, 0, 0);
  Pump(200);
  {
    MessageBoxUser user(IDOK, 5000);  // nothing is ticked: the page asks for a choice
    CleanTicked(page);
    user.Done();
  }
  ExpectUsable(page);
}

TEST(ChildEngine, InitialiseFails) {
  // The engine that does not start is unloaded again: the scan fails at once.
  ScanWithFailure([](FaultEngine& fe, fake::Type*) { fe.engine.control.initialiseResult = 0; }, false);
}

// Collections that say they hold entries and hand out none.
class BrokenCollection : public fake::SafeCollection {
 public:
  int CONTRACT_CALL Count() override { return 50; }
  int CONTRACT_CALL Get(int, IAntiPluginSafeEntry** out) override {
    *out = nullptr;
    return 0;
  }
};

TEST(ChildEngine, TrustListFails) {
  BrokenCollection broken;
  ScanWithFailure([&](FaultEngine&, fake::Type* type) { type->safe = &broken; }, true);
}

// Trusting fails: the row stays.
class UntrustableEntry : public fake::Entry {
 public:
  using fake::Entry::Entry;
  int CONTRACT_CALL Trust() override {
    ++trustCalls;
    return 0;
  }
};

TEST(ChildEngine, TrustFails) {
  FaultEngine fe;
  ASSERT_TRUE(fe.ok());
  fake::Type* type = fe.AddType(L"浏览器工具栏");
  UntrustableEntry entry(L"不可信任插件");
  FaultEngine::Describe(&entry, 5, 1500);
  type->entries.push_back(&entry);
  HostedPage page;
  StartPage(page);
  ScanToEnd(page);
  const int row = FindRow(Rows(page.Item(kList)), L"不可信任插件");
  ASSERT_GE(row, 0);
  {
    MessageBoxUser user(IDOK, 3000);
    ::SendMessageW(page.page(), 2010, static_cast<WPARAM>(row), 0);  // the row's trust link
    user.Done();
  }
  Pump(200);
  EXPECT_GE(entry.trustCalls, 1);
  EXPECT_GE(FindRow(Rows(page.Item(kList)), L"不可信任插件"), 0);
  ExpectUsable(page);
}

// ---- Texts at and beyond the buffers.

// An engine that fills whatever buffer it is given with a text of `length` characters: up to the
// last character, and for texts that do not fit, without the terminator.
class FloodingEntry : public fake::Entry {
 public:
  FloodingEntry(size_t length, wchar_t fill) : text_(length, fill) {}
  int CONTRACT_CALL GetProperty(const wchar_t* name, wchar_t* buffer, int capacity) override {
    const std::wstring n = name;
    if (n != L"Title" && n != L"Company" && n != L"Description" && n != L"Path" && n != L"PluginTypeName")
      return fake::Entry::GetProperty(name, buffer, capacity);
    if (capacity <= 0) return 0;
    const size_t room = static_cast<size_t>(capacity);
    if (text_.size() < room) {
      wmemcpy(buffer, text_.c_str(), text_.size() + 1);
    } else {
      wmemcpy(buffer, text_.c_str(), room);  // no terminator: the engine trusts the caller to cut
    }
    return 1;
  }

 private:
  std::wstring text_;
};

TEST(ChildEngine, TextsAtAndBeyondTheBuffers) {
  FaultEngine fe;
  ASSERT_TRUE(fe.ok());
  fake::Type* type = fe.AddType(L"浏览器工具栏");
  std::vector<std::unique_ptr<FloodingEntry>> entries;
  // At, one over and far beyond both buffer sizes the page hands out (record fields and reads).
  const size_t lengths[] = {kFieldChars - 1, kFieldChars, kFieldChars + 1, kBufferChars - 1,
                            kBufferChars, kBufferChars + 1, 100000};
  const wchar_t fills[] = {L'子', L'丑', L'寅', L'甲', L'乙', L'丙', L'丁'};
  constexpr int kCount = 7;
  for (int i = 0; i < kCount; ++i) {
    entries.push_back(std::make_unique<FloodingEntry>(lengths[i], fills[i]));
    FaultEngine::Describe(entries.back().get(), 5, 1600 + i);
    type->entries.push_back(entries.back().get());
  }
  HostedPage page;
  StartPage(page);
  ScanToEnd(page);
  EXPECT_TRUE(StartsWith(page.Title(), kFinished)) << Utf8(page.Title());
  const std::vector<Row> rows = Rows(page.Item(kList));
  for (int i = 0; i < kCount; ++i) {
    bool seen = false;
    for (const Row& row : rows) seen = seen || (!row.text[0].empty() && row.text[0][0] == fills[i]);
    EXPECT_TRUE(seen) << "no row for the text of " << lengths[i] << " characters";
  }
  // The rows are painted from the entries again, and the clean log reads them too.
  ::RedrawWindow(page.page(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  CleanTicked(page);
  ExpectUsable(page);
}

TEST(ChildEngine, SameEntryUnderSeveralTypes) {
  FaultEngine fe;
  ASSERT_TRUE(fe.ok());
  fake::Type* first = fe.AddType(L"浏览器工具栏");
  fake::Type* second = fe.AddType(L"浏览器辅助对象");
  fake::Type* third = fe.AddType(L"开机启动项");
  fake::Entry* shared = fe.Plugin(first, L"共用插件");
  second->entries.push_back(shared);
  third->entries.push_back(shared);
  third->entries.push_back(shared);
  fe.Plugin(second, L"另一插件", 2);
  HostedPage page;
  StartPage(page);
  ScanToEnd(page);
  const std::vector<Row> rows = Rows(page.Item(kList));
  int sharedRows = 0;
  for (const Row& row : rows) sharedRows += row.text[0] == L"共用插件";
  EXPECT_EQ(sharedRows, 1);
  CleanTicked(page);
  ASSERT_TRUE(page.WaitForIdle());
  EXPECT_EQ(shared->cleanCalls, 1);
  ExpectUsable(page);
  EXPECT_FALSE(fe.engine.AnyOverReleased());
}

// ---- An engine that stalls and does not heed the cancel until the test lets it go.

struct Gate {
  std::atomic<bool> reached{false}, cancelSeen{false}, released{false};
  void Hold(const std::function<bool()>& cancelled) {
    reached = true;
    for (DWORD start = ::GetTickCount(); !released && ::GetTickCount() - start < 2 * kPatienceMs;) {
      if (cancelled()) cancelSeen = true;  // seen, and ignored
      ::Sleep(10);
    }
  }
};

class StallingType : public fake::Type {
 public:
  StallingType(Gate& gate) : fake::Type(L"开机启动项"), gate_(gate) {}
  int CONTRACT_CALL Enumerate(AntiPluginProgress progress, void* context) override {
    gate_.Hold([&] { return progress(context, 0, L"等待中", 0, 1) == 0; });
    return fake::Type::Enumerate(progress, context);
  }

 private:
  Gate& gate_;
};

// The cancel arrives while the engine stalls: the page answers the host meanwhile, and once the
// engine returns the page is idle.
void StallThenCancel(HostedPage& page, Gate& gate, bool final) {
  std::atomic<bool> answeredWhileHeld{false};
  std::atomic<bool> releasedAfterAnswer{false};
  std::thread user([&] {
    while (!gate.cancelSeen && !gate.released) ::Sleep(10);
    DWORD_PTR result = 0;
    answeredWhileHeld = ::SendMessageTimeoutW(final ? page.parent() : page.page(), WM_NULL, 0, 0, SMTO_NORMAL,
                                              kAnswerMs, &result) != 0 && !gate.released;
    releasedAfterAnswer = true;
    gate.released = true;
  });
  if (final) {
    HWND window = page.page();
    page.Release();  // waits for the engine, serving the host's messages
    EXPECT_FALSE(::IsWindow(window));
  } else {
    page.Click(kCancel);  // returns once the engine has come back
    EXPECT_TRUE(page.WaitForIdle());
  }
  user.join();
  EXPECT_TRUE(gate.cancelSeen) << "the engine never saw the cancel";
  EXPECT_TRUE(answeredWhileHeld) << "the page's thread did not answer while the engine stalled";
  EXPECT_TRUE(releasedAfterAnswer);
}

TEST(ChildEngine, StallInEnumerate) {
  FaultEngine fe;
  ASSERT_TRUE(fe.ok());
  fake::Type* type = fe.AddType(L"浏览器工具栏");
  fe.Plugin(type, L"插件甲");
  Gate gate;
  StallingType stalling(gate);
  fe.Add(&stalling);
  HostedPage page;
  StartPage(page);
  page.Click(kStart);
  ASSERT_TRUE(PumpUntil([&] { return gate.reached.load(); }, kPatienceMs));
  EXPECT_TRUE(Answers(page.page()));
  EXPECT_TRUE(Shown(page.Item(kCancel)));
  EXPECT_TRUE(Enabled(page.Item(kCancel)));
  StallThenCancel(page, gate, false);
  EXPECT_TRUE(StartsWith(page.Title(), kCancelled)) << Utf8(page.Title());
  ExpectUsable(page);
}

TEST(ChildEngine, StallInEnumerateAtFinalStop) {
  FaultEngine fe;
  ASSERT_TRUE(fe.ok());
  Gate gate;
  StallingType stalling(gate);
  fe.Add(&stalling);
  HostedPage page;
  StartPage(page);
  page.Click(kStart);
  ASSERT_TRUE(PumpUntil([&] { return gate.reached.load(); }, kPatienceMs));
  StallThenCancel(page, gate, true);
  EXPECT_TRUE(Answers(page.parent()));
}

class StallingEntry : public fake::Entry {
 public:
  StallingEntry(Gate& gate, const fake::Engine* engine) : fake::Entry(L"卡住的插件"), gate_(gate) { (void)engine; }
  int CONTRACT_CALL Clean(int zero) override {
    gate_.Hold([&] { return cancelled(); });
    return fake::Entry::Clean(zero);
  }
  std::function<bool()> cancelled = [] { return false; };

 private:
  Gate& gate_;
};

// The clean job stalls in its first plug-in; the page's cancel reaches the facade (the engine sees
// it in the progress of the next item only, so here the gate counts the cancel as seen once the
// page shows it was pressed).
void StallInClean(bool final) {
  FaultEngine fe;
  ASSERT_TRUE(fe.ok());
  fake::Type* type = fe.AddType(L"浏览器工具栏");
  Gate gate;
  StallingEntry stalling(gate, &fe.engine);
  FaultEngine::Describe(&stalling, 5, 1700);
  type->entries.push_back(&stalling);
  fe.Plugin(type, L"普通插件");
  HostedPage page;
  StartPage(page);
  ScanToEnd(page);
  std::atomic<bool> cancelPressed{false};
  stalling.cancelled = [&] { return cancelPressed.load(); };
  CleanTicked(page);
  ASSERT_TRUE(PumpUntil([&] { return gate.reached.load(); }, kPatienceMs));
  EXPECT_TRUE(Answers(page.page()));
  EXPECT_TRUE(Enabled(page.Item(kCancel)));
  cancelPressed = true;
  StallThenCancel(page, gate, final);
  if (final) {
    EXPECT_TRUE(Answers(page.parent()));
  } else {
    ExpectUsable(page);
  }
}

TEST(ChildEngine, StallInClean) { StallInClean(false); }
TEST(ChildEngine, StallInCleanAtFinalStop) { StallInClean(true); }

TEST(ChildEngine, EveryCleanFails) {
  FaultEngine fe;
  ASSERT_TRUE(fe.ok());
  fake::Type* type = fe.AddType(L"浏览器工具栏");
  std::vector<fake::Entry*> entries;
  for (int i = 0; i < 3; ++i) {
    entries.push_back(fe.Plugin(type, L"清不掉的插件" + std::to_wstring(i)));
    entries.back()->cleanResult = 0;
  }
  HostedPage page;
  StartPage(page);
  ScanToEnd(page);
  const int rows = RowCount(page);
  CleanTicked(page);
  ASSERT_TRUE(page.WaitForIdle());
  for (fake::Entry* e : entries) EXPECT_EQ(e->cleanCalls, 1);
  EXPECT_EQ(RowCount(page), rows);  // nothing was removed, so every row stays
  EXPECT_FALSE(page.Title().empty());
  ExpectUsable(page);
}

// ---- Structured exceptions on the engine's side of the scan and clean threads.

enum class Crash { kRaise, kNullWrite };

[[gnu::noinline]] void CrashNow(Crash how) {
  if (how == Crash::kRaise) {
    ::RaiseException(0xE0424558, EXCEPTION_NONCONTINUABLE, 0, nullptr);
  } else {
    volatile int* nowhere = nullptr;
    *nowhere = 1;
  }
}

class CrashingType : public fake::Type {
 public:
  explicit CrashingType(Crash how) : fake::Type(L"开机启动项"), how_(how) {}
  int CONTRACT_CALL Enumerate(AntiPluginProgress progress, void* context) override {
    progress(context, 0, L"马上出错", 0, 1);  // a callback first, then the fault
    CrashNow(how_);
    return 1;
  }

 private:
  Crash how_;
};

void ScanCrashes(Crash how) {
  FaultEngine fe;
  ASSERT_TRUE(fe.ok());
  fake::Type* type = fe.AddType(L"浏览器工具栏");
  fe.Plugin(type, L"插件甲");
  CrashingType crashing(how);
  fe.Add(&crashing);
  HostedPage page;
  StartPage(page);
  ScanToEnd(page);
  EXPECT_EQ(page.Title(), kScanFail);
  Scan(page);  // the same engine fails the same way: the page says so again
  ASSERT_TRUE(page.WaitForIdle());
  EXPECT_EQ(page.Title(), kScanFail);
  ExpectUsable(page);
}

TEST(ChildEngine, RaisedExceptionInScan) { ScanCrashes(Crash::kRaise); }
TEST(ChildEngine, NullWriteInScan) { ScanCrashes(Crash::kNullWrite); }

class CrashingEntry : public fake::Entry {
 public:
  CrashingEntry() : fake::Entry(L"出错的插件") {}
  int CONTRACT_CALL Clean(int) override {
    ++cleanCalls;
    CrashNow(Crash::kNullWrite);
    return 1;
  }
};

TEST(ChildEngine, NullWriteInClean) {
  FaultEngine fe;
  ASSERT_TRUE(fe.ok());
  fake::Type* type = fe.AddType(L"浏览器工具栏");
  CrashingEntry crashing;
  FaultEngine::Describe(&crashing, 5, 1800);
  type->entries.push_back(&crashing);
  HostedPage page;
  StartPage(page);
  ScanToEnd(page);
  CleanTicked(page);
  ASSERT_TRUE(page.WaitForIdle()) << "the clean job did not end";
  EXPECT_EQ(crashing.cleanCalls, 1);
  EXPECT_GE(FindRow(Rows(page.Item(kList)), L"出错的插件"), 0);
  ExpectUsable(page);
}

// Once armed, every property read off the page's thread faults: the first ones are those of the
// clean log, which the clean worker writes before the facade's walk.
class CrashingReadsEntry : public fake::Entry {
 public:
  CrashingReadsEntry() : fake::Entry(L"读取出错的插件"), ui_(::GetCurrentThreadId()) {}
  int CONTRACT_CALL GetProperty(const wchar_t* name, wchar_t* buffer, int capacity) override {
    if (armed && ::GetCurrentThreadId() != ui_) CrashNow(Crash::kNullWrite);
    return fake::Entry::GetProperty(name, buffer, capacity);
  }
  std::atomic<bool> armed{false};

 private:
  DWORD ui_;
};

TEST(ChildEngine, NullWriteInCleanLog) {
  FaultEngine fe;
  ASSERT_TRUE(fe.ok());
  fake::Type* type = fe.AddType(L"浏览器工具栏");
  CrashingReadsEntry crashing;
  FaultEngine::Describe(&crashing, 5, 1900);
  type->entries.push_back(&crashing);
  HostedPage page;
  StartPage(page);
  ScanToEnd(page);
  crashing.armed = true;
  CleanTicked(page);
  ASSERT_TRUE(page.WaitForIdle()) << "the clean job did not end";
  crashing.armed = false;
  EXPECT_EQ(crashing.cleanCalls, 0);
  EXPECT_GE(FindRow(Rows(page.Item(kList)), L"读取出错的插件"), 0);
  ExpectUsable(page);
}

// Registry entries of a plug-in as the engine's multi-string property hands them out; `claimed`
// overrides the count the engine reports (an engine that lies about it).
class RegistryEntry : public fake::Entry {
 public:
  RegistryEntry(const std::wstring& title, int entries, int claimed = -1) : fake::Entry(title), claimed_(claimed) {
    for (int i = 0; i < entries; ++i) {
      text_ += i % 2 ? L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run\\插件" + std::to_wstring(i)
                     : L"HKEY_CLASSES_ROOT\\CLSID\\{" + std::to_wstring(i) + L"}\\InprocServer32";
      text_ += L'\0';
    }
    count_ = entries;
  }
  int CONTRACT_CALL GetStrings(const char* name, wchar_t* buffer, int* length, int* count) override {
    if (std::string(name) != "Registries" || !length || !count) return 0;
    *count = claimed_ >= 0 ? claimed_ : count_;
    if (!buffer) {
      *length = static_cast<int>(text_.size());
      return 1;
    }
    const int n = std::min(*length, static_cast<int>(text_.size()));
    wmemcpy(buffer, text_.data(), static_cast<size_t>(n));
    *length = n;
    return 1;
  }

 private:
  std::wstring text_;
  int count_ = 0;
  int claimed_;
};

TEST(ChildEngine, ThousandAndOneRegistryEntries) {
  FaultEngine fe;
  ASSERT_TRUE(fe.ok());
  fake::Type* type = fe.AddType(L"浏览器工具栏");
  RegistryEntry thousand(L"一千项插件", 1000), thousandAndOne(L"一千零一项插件", 1001),
      lying(L"数目不实的插件", 3, 1000000), empty(L"无注册表项插件", 0, 5);
  RegistryEntry* all[] = {&thousand, &thousandAndOne, &lying, &empty};
  for (int i = 0; i < 4; ++i) {
    FaultEngine::Describe(all[i], 5, 2000 + i);
    type->entries.push_back(all[i]);
  }
  HostedPage page;
  StartPage(page);
  ScanToEnd(page);
  EXPECT_TRUE(StartsWith(page.Title(), kFinished)) << Utf8(page.Title());
  const std::vector<Row> rows = Rows(page.Item(kList));
  for (RegistryEntry* e : all) {
    std::wstring title;
    ASSERT_TRUE(engine::ReadProperty(e, L"Title").has_value());
    title = *engine::ReadProperty(e, L"Title");
    EXPECT_GE(FindRow(rows, title), 0) << Utf8(title);
  }
  CleanTicked(page);
  ExpectUsable(page);
}

}  // namespace
