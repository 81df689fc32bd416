// The clean log "plug.log" beside the test program (the host folder): real files, exact bytes.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/CleanLog.h"
#include "framework/Text.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/engine/fakes/FakeEngine.h"

namespace enginetest {
namespace {

// Copies the wide characters as they lie in memory, without the terminating null, so the result
// compares byte for byte with the file: "ab" gives four bytes.
std::string Bytes(const std::wstring& text) {
  std::string bytes(text.size() * sizeof(wchar_t), '\0');
  std::memcpy(bytes.data(), text.data(), bytes.size());
  return bytes;
}

// The year is not padded and seconds are left out, so 18 March 2024 at 14:05:59 gives "2024-03-18
// 14:05".
std::wstring Header(const SYSTEMTIME& t) {
  return fw::Format(L"%d-%02d-%02d %02d:%02d\r\n", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute);
}

class CleanLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log = ExeFolder() + L"\\plug.log";
    ::DeleteFileW(log.c_str());
  }
  void TearDown() override { ::DeleteFileW(log.c_str()); }

  // Writes a job and checks that exactly `before` + one block with `lines` is in the file.
  void ExpectBlockAppended(const EntryList& job, const std::string& before, const std::wstring& lines) {
    // The minute can change during the write. A call begun at 14:05:59 may stamp 14:06, so the
    // header of either time is accepted.
    SYSTEMTIME start{}, end{};
    ::GetLocalTime(&start);
    ASSERT_EQ(S_OK, engine::WriteCleanLog(job));
    ::GetLocalTime(&end);
    const std::string file = ReadBytes(log);
    const bool asStart = file == before + Bytes(Header(start) + lines);
    const bool asEnd = file == before + Bytes(Header(end) + lines);
    EXPECT_TRUE(asStart || asEnd) << "file holds " << Utf8(std::wstring(reinterpret_cast<const wchar_t*>(file.data()), file.size() / 2));
  }

  // A null title removes the property instead of leaving it empty, and a null cleanType sets none.
  fake::Entry* Plugin(const wchar_t* title, const wchar_t* cleanType) {
    fake::Entry* e = engine.AddEntry(title ? title : L"");
    if (!title) e->props.Remove(L"Title");
    if (cleanType) e->props.Set(L"CleanType", cleanType);
    return e;
  }

  std::wstring log;
  fake::Engine engine;
};

TEST_F(CleanLogTest, LivesBesideTheHostProgram) { EXPECT_EQ(log, engine::CleanLogPath()); }

TEST_F(CleanLogTest, ABlockHasTheHeaderAndALinePerTitledPlugin) {
  // Types 4 and 5 expect the first label, type 2 and a missing type the second. The untitled entry
  // and the null one give no line, and "%s" must come out literally, so a title may not serve as a
  // format string.
  const EntryList job = {Plugin(L"Bad bar", L"4"), Plugin(nullptr, L"2"), nullptr, Plugin(L"Helper %s", L"2"),
                         Plugin(L"Worse", L"5"), Plugin(L"No type", nullptr)};
  ExpectBlockAppended(job, "",
                      L"清理差评插件 - Bad bar - \r\n"
                      L"清理其它插件 - Helper %s - \r\n"
                      L"清理差评插件 - Worse - \r\n"
                      L"清理其它插件 - No type - \r\n");
  // UTF-16LE without a byte-order mark: the first byte is the year's first digit.
  const std::string file = ReadBytes(log);
  ASSERT_GE(file.size(), 2u);
  EXPECT_EQ('2', file[0]);
  EXPECT_EQ('\0', file[1]);
}

TEST_F(CleanLogTest, JobsAreAppendedInOrderAndNothingEarlierIsLost) {
  const std::string earlier = Bytes(L"earlier text\r\n");
  ASSERT_TRUE(WriteBytes(log, earlier));
  ExpectBlockAppended({Plugin(L"One", L"2")}, earlier, L"清理其它插件 - One - \r\n");
  const std::string afterFirst = ReadBytes(log);
  // The prefix is read back from the file because the first block's header may carry an earlier
  // minute than this one.
  ExpectBlockAppended({Plugin(L"Two", L"4"), Plugin(L"Three", L"1")}, afterFirst,
                      L"清理差评插件 - Two - \r\n清理其它插件 - Three - \r\n");
}

TEST_F(CleanLogTest, NothingToLogWritesNothing) {
  EXPECT_EQ(S_OK, engine::WriteCleanLog({}));
  EXPECT_FALSE(FileExists(log));
  const std::string earlier = Bytes(L"kept\r\n");
  ASSERT_TRUE(WriteBytes(log, earlier));
  // A job with nothing but untitled and null entries must not leave a lone header either.
  EXPECT_EQ(S_OK, engine::WriteCleanLog({Plugin(nullptr, L"4"), nullptr}));
  EXPECT_EQ(earlier, ReadBytes(log));
}

TEST_F(CleanLogTest, AFileThatCannotBeOpenedFails) {
  // A folder of the same name makes opening the log fail. The test removes it itself, since
  // DeleteFileW in TearDown does not delete folders.
  ASSERT_TRUE(::CreateDirectoryW(log.c_str(), nullptr));
  EXPECT_EQ(E_FAIL, engine::WriteCleanLog({Plugin(L"One", L"2")}));
  ::RemoveDirectoryW(log.c_str());
}

}  // namespace
}  // namespace enginetest
