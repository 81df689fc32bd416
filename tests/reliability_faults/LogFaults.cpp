// The clean log "plug.log" beside the host that cannot take the new block: read-only, opened
// without sharing by another process (the parent run holds it through the child's clean), or on a
// disk that fills up during the write. A full disk cannot be made under Wine here (the prefix's
// drives are folders of one large file system), so the child's page module gets a WriteFile that
// writes part of what it is given and then fails as a full disk does. In every case the clean
// runs, the new block is lost, and the blocks already in the file stay as they were.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "framework/Handles.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/engine/fakes/FakeEngine.h"
#include "tests/page/PageHarness.h"
#include "tests/page/SuiteLayout.h"
#include "tests/reliability_faults/FaultCase.h"

using namespace pagetest;

namespace {

// Two earlier blocks, as the page writes them (UTF-16, no byte-order mark).
std::string EarlierBlocks() {
  const std::wstring text =
      L"2026-01-01 10:00\r\n旧插件甲 - 差评 - \r\n2026-01-02 11:30\r\n旧插件乙 - 可清理 - \r\n";
  return std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
}

std::wstring LogOf(const std::wstring& folder) { return folder + L"\\plug.log"; }

struct LogCase {
  const char* name;
};

class LogFaults : public ::testing::TestWithParam<LogCase> {};

fw::FileHandle g_lock;  // the other process's handle on the log, held while the child cleans

TEST_P(LogFaults, CleanRunsAndEarlierBlocksStay) {
  const std::string name = GetParam().name;
  LayoutSpec spec;
  spec.engine = Engine::kFake;
  spec.prepare = [name](const std::wstring& folder) {
    if (!WriteBytes(LogOf(folder), EarlierBlocks())) return false;
    return name != "ReadOnly" || ::SetFileAttributesW(LogOf(folder).c_str(), FILE_ATTRIBUTE_READONLY) != FALSE;
  };
  reliability::FolderStep lock = [&](const std::wstring& folder) {
    if (name != "LockedByAnotherProcess") return true;
    g_lock.reset(::CreateFileW(LogOf(folder).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    return static_cast<bool>(g_lock);
  };
  reliability::FolderStep unchanged = [&](const std::wstring& folder) {
    g_lock.reset();
    ::SetFileAttributesW(LogOf(folder).c_str(), FILE_ATTRIBUTE_NORMAL);
    const std::string now = ReadBytes(LogOf(folder));
    EXPECT_EQ(now.size(), EarlierBlocks().size());
    return now == EarlierBlocks();
  };
  reliability::RunCase(spec, "ChildLog.CleanRuns", std::wstring(name.begin(), name.end()), lock, unchanged);
}

INSTANTIATE_TEST_SUITE_P(Reliability, LogFaults,
                         ::testing::Values(LogCase{"ReadOnly"}, LogCase{"LockedByAnotherProcess"}, LogCase{"DiskFull"}),
                         [](const ::testing::TestParamInfo<LogCase>& info) { return std::string(info.param.name); });

// ---- The child.

// A disk with room for a few bytes only: the write takes part of the data, then fails.
std::atomic<int> g_fullWrites{0};
BOOL WINAPI FullDiskWrite(HANDLE file, const void* data, DWORD size, DWORD* written, OVERLAPPED* overlapped) {
  ++g_fullWrites;
  DWORD part = 0;
  ::WriteFile(file, data, size / 2 + 1, &part, overlapped);
  if (written) *written = part;
  ::SetLastError(ERROR_DISK_FULL);
  return FALSE;
}

TEST(ChildLog, CleanRuns) {
  const std::wstring name = reliability::CaseName();
  enginetest::FakeSorvaneBinding binding(ExeFolder() + L"\\Sorvane.dll");
  ASSERT_TRUE(binding.ok());
  fake::Engine engine;
  fake::SetCurrentEngine(&engine);
  fake::Type* type = engine.AddType(L"浏览器工具栏");
  type->safe = engine.AddSafeCollection();
  fake::Entry* entry = engine.AddEntry(L"新插件");
  entry->props.Set(L"CleanType", L"5");
  entry->props.Set(L"LegacyID", L"1234");
  type->entries.push_back(entry);

  {
    HostedPage page;
    ASSERT_TRUE(page.Create());
    page.Activate();
    page.Click(kStart);
    ASSERT_TRUE(page.WaitForIdle());
    if (name == L"DiskFull") {
      ASSERT_TRUE(PatchImport(Page().module, "kernel32.dll", "WriteFile", reinterpret_cast<void*>(&FullDiskWrite)));
    }
    ::SendMessageW(page.page(), WM_COMMAND, MAKEWPARAM(kClean, BN_CLICKED), 0);
    ASSERT_TRUE(page.WaitForIdle());
    EXPECT_EQ(entry->cleanCalls, 1);
    EXPECT_LT(FindRow(Rows(page.Item(kList)), L"新插件"), 0);
    if (name == L"DiskFull") {
      EXPECT_GE(g_fullWrites.load(), 1);
      PatchImport(Page().module, "kernel32.dll", "WriteFile", reinterpret_cast<void*>(&::WriteFile));
    }
    EXPECT_EQ(page.entry()->QueryClose(), 1);
  }
  fake::SetCurrentEngine(nullptr);
}

}  // namespace
