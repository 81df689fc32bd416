// The adapter over the suite's own stand-in engines (Sorvane.dll, Kelpra.dll) and common services
// (OrvCommon.dll), copied beside the test program with a manifest, driven by a data file of its own.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/ModuleBrambix.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/engine/Recorders.h"

namespace enginetest {
namespace {

constexpr char kPlugins[] =
    "[Type]\n"
    "PluginTypeName=工具栏\n"
    "[Plugin]\nKey=bad\nTitle=差评条\nLegacyScore=-72\nLegacyID=1203\nCleanType=5\nCompany=甲公司|A Co.\n"
    "[Plugin]\nKey=keep\nTitle=保留项\nLegacyID=88000\nCleanType=1\n"
    "[Type]\n"
    "PluginTypeName=助手\n"
    "[Plugin]\nKey=bad\n"
    "[Plugin]\nKey=trusted\nTitle=已信任\nTrusted=1\nTrustTime=2024-03-18 14:05:00\nLegacyID=77\nCleanType=2\n"
    "[Plugin]\nKey=cleanable\nTitle=可清理\nLegacyID=500\nCleanType=2\nFlags=4\n";

// Bounded only against a hang: it holds on a machine many times slower than usual.
bool PumpUntil(const std::function<bool()>& done) {
  for (DWORD start = ::GetTickCount(); ::GetTickCount() - start < 60000;) {
    if (done()) return true;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
  }
  return done();
}

std::wstring Utf16(const std::string& bytes) {
  return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
}

const PluginItem* Find(const std::vector<PluginItem>& items, const wchar_t* title) {
  auto it = std::find_if(items.begin(), items.end(), [&](const PluginItem& i) { return i.title == title; });
  return it == items.end() ? nullptr : &*it;
}

class EndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const wchar_t* name : {L"Sorvane.dll", L"Kelpra.dll", L"OrvCommon.dll"}) {
      const std::wstring from = std::wstring(TEST_SUITE_DIR) + L"\\" + name;
      if (!FileExists(from)) GTEST_SKIP() << "the stand-in suite has no " << Utf8(name);
      ASSERT_TRUE(CopyTo(from, Host(name)));
      modules.push_back(Host(name));
    }
    WriteManifestFor(modules);
    ASSERT_TRUE(WriteBytes(data.File(L"plugins.txt"), kPlugins));
    ASSERT_TRUE(CopyTo(std::wstring(TEST_SUITE_DIR) + L"\\OrvCommon.ini", data.File(L"OrvCommon.ini")));
    // The report is read back from the record; nothing goes out to the test's statistics host.
    ASSERT_TRUE(::WritePrivateProfileStringW(L"RecordOnly", L"SendReport", L"1", data.File(L"OrvCommon.ini").c_str()));
    ::SetEnvironmentVariableW(L"SORVANE_DATA", data.File(L"plugins.txt").c_str());
    ::SetEnvironmentVariableW(L"ORVCOMMON_DIR", data.path().c_str());
    ::DeleteFileW(Host(L"plug.log").c_str());
    // Held by the test too, so that the engine's counters can be read after the facade is gone.
    sorvane = ::LoadLibraryW(Host(L"Sorvane.dll").c_str());
  }
  void TearDown() override {
    if (sorvane) ::FreeLibrary(sorvane);
    RemoveManifest();
    ::DeleteFileW(Host(L"plug.log").c_str());
    for (const std::wstring& m : modules) ::DeleteFileW(m.c_str());
  }
  static std::wstring Host(const wchar_t* name) { return ExeFolder() + L"\\" + name; }
  int Diagnostic(const char* name) const {
    auto fn = reinterpret_cast<int(__stdcall*)()>(::GetProcAddress(sorvane, name));
    return fn ? fn() : -1;
  }
  std::vector<PluginItem> Scan(CModuleBrambix& adapter) {
    ScanRecorder recorder;
    EXPECT_EQ(S_OK, adapter.StartScan(&recorder));
    EXPECT_TRUE(PumpUntil([&] { return adapter.RunState() == kStateScanEnded; }));
    adapter.WaitForWorkers();
    summaries = recorder.summaries_;
    return recorder.items_;
  }

  TempFolder data;
  std::vector<std::wstring> modules;
  HMODULE sorvane = nullptr;
  std::vector<ScanSummary> summaries;
  OrvScanValue netCheck{L"netCheck"};
  OrvScanValue statsHost{L"StatsHost"};
};

TEST_F(EndToEndTest, ScanCleanAndTrustThroughTheSuitesEngine) {
  IBrambix* facade = nullptr;
  {
    CModuleBrambix adapter;
    ASSERT_EQ(S_OK, adapter.Init());
    facade = adapter.Facade();

    std::vector<PluginItem> trusted;
    EXPECT_EQ(1, adapter.LoadTrusted(&trusted));
    ASSERT_EQ(1u, trusted.size());
    EXPECT_EQ(L"已信任", trusted[0].title);
    EXPECT_EQ(77, trusted[0].legacyId);
    EXPECT_EQ(L"2024.3.18 14:05", trusted[0].trustTime);

    std::vector<PluginItem> items = Scan(adapter);
    ASSERT_EQ(4u, items.size());  // "bad" is found by both types and delivered once
    ASSERT_EQ(1u, summaries.size());
    EXPECT_EQ(4, summaries[0].delivered);
    EXPECT_EQ(1, summaries[0].badUntrusted);
    const PluginItem* bad = Find(items, L"差评条");
    ASSERT_NE(nullptr, bad);
    EXPECT_EQ(kCategoryBad, bad->category);
    EXPECT_EQ(kAdviceCleanNow, bad->cleanAdvice);
    EXPECT_EQ(L"甲公司", bad->company);
    EXPECT_NEAR(2.8f, bad->score, 1e-5);
    ASSERT_NE(nullptr, Find(items, L"已信任"));
    EXPECT_EQ(kCategoryTrusted, Find(items, L"已信任")->category);

    // A clean job with the usage report switched on.
    netCheck.SetNumber(1);
    statsHost.SetText(L"stats.test:81");
    const EntryList job = {bad->entry, Find(items, L"保留项")->entry, Find(items, L"可清理")->entry};
    CleanRecorder clean;
    ASSERT_EQ(S_OK, adapter.StartClean(&clean, job, 1));
    ASSERT_TRUE(PumpUntil([&] { return adapter.RunState() == kStateCleanEnded; }));
    adapter.WaitForWorkers();
    ASSERT_EQ(3u, clean.results_.size());
    EXPECT_EQ(kCleanDone, clean.results_[0].status);
    EXPECT_EQ(kCleanDoneRestart, clean.results_[2].status);
    ASSERT_EQ(1u, clean.summaries_.size());
    EXPECT_EQ(3, clean.summaries_[0].succeeded);
    EXPECT_EQ(1, clean.summaries_[0].restartNeeded);
    adapter.NotifyRestart(true);

    const std::string reports = ReadBytes(data.File(L"reports.log"));
    EXPECT_NE(std::string::npos,
              reports.find("http://stats.test:81/?met=au&li=1203|,500|,&uid=73105&pid=TSL-2.0.1.1024&m="
                           "7F3A9C21D0E84B56A1C2E3F405162738"))
        << reports;
    const std::wstring log = Utf16(ReadBytes(Host(L"plug.log")));
    EXPECT_NE(std::wstring::npos,
              log.find(L"\r\n清理差评插件 - 差评条 - \r\n清理其它插件 - 保留项 - \r\n清理其它插件 - 可清理 - \r\n"))
        << Utf8(log);
    const std::string engineLog = ReadBytes(data.File(L"plugins.txt.log"));
    EXPECT_NE(std::string::npos, engineLog.find("SetRestartMode 4")) << engineLog;

    // What was cleaned is gone from the next scan.
    items = Scan(adapter);
    ASSERT_EQ(1u, items.size());
    EXPECT_EQ(L"已信任", items[0].title);

    adapter.Stop(true);
  }
  // The facade outlives the adapter; ending it gives every engine object back.
  ASSERT_NE(nullptr, facade);
  facade->Release();
  EXPECT_EQ(0, Diagnostic("Sorvane_LiveReferences"));
  EXPECT_EQ(0, Diagnostic("Sorvane_ReleaseErrors"));
}

}  // namespace
}  // namespace enginetest
