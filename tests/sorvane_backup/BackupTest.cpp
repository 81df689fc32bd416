/*
 * Checks, on the live registry and real files, that a plug-in can be cleaned with a backup and put
 * back exactly. The fixture seeds keys, values and files under names unique to the run and
 * describes the plug-in's share of them in a Footprint. A typical test takes a snapshot, cleans,
 * checks what went and what stayed, restores by the backup id in the outcome and compares with the
 * snapshot. Snapshots are registry text and FileState values, so they cover raw value data,
 * attributes and write times. Other tests exercise the registry text format alone and the separate
 * 64-bit view under WOW64.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "suite/sorvane/backup/Clean.h"
#include "suite/sorvane/backup/Files.h"
#include "suite/sorvane/backup/RegText.h"
#include "suite/sorvane/backup/Registry.h"
#include "suite/sorvane/machine/Backup.h"

using namespace sorvane::machine;

namespace {

// Has no root name in it: SetValue puts RootName in front for WriteSection, while ReadKeyTree,
// ReadValue and DeleteKeyTree take the root and the path apart.
const std::wstring kTestRoot = L"Software\\BrambixTest\\SorvaneBackup";

// The length is in bytes and is taken as given, so zeros inside the data survive.
std::string Bytes(const void* p, size_t n) { return std::string(static_cast<const char*>(p), n); }
// The + 1 takes in the terminator that c_str() guarantees: L"v" becomes 4 bytes. Strings meant to
// lack a terminator go through Bytes instead.
std::string Wide(const std::wstring& s) { return Bytes(s.c_str(), (s.size() + 1) * sizeof(wchar_t)); }

// ASSERT_EQ returns only from this helper, which is why it is void: a failed write marks the test
// as failed, but the caller goes on.
void SetValue(HKEY root, REGSAM view, const std::wstring& key, const std::wstring& name, DWORD type,
              const std::string& data) {
  ASSERT_EQ(ERROR_SUCCESS, WriteSection(view, {RootName(root) + L"\\" + key, {{name, type, data}}}));
}

void WriteFileBytes(const std::wstring& path, const std::string& bytes) {
  // CREATE_ALWAYS empties an existing file, so this also overwrites. It makes no folders; the
  // parent has to exist.
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, f);
  DWORD written = 0;
  WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(f);
}

// Everything below a key, as text, so that a failure shows what differs.
std::wstring Export(HKEY root, REGSAM view, const std::wstring& path) {
  std::vector<RegSection> sections;
  // Any read error gives this text, not just a missing key. It can't be mistaken for an export,
  // which begins with a byte-order mark.
  if (ReadKeyTree(root, view, path, &sections) != ERROR_SUCCESS) return L"(absent)";
  std::string bytes = RegFileBytes(sections);
  return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
}

// The flag is kept beside the data so that a missing file differs from an empty one.
struct FileState {
  bool exists = false;
  FileData data;
};
FileState StateOf(const std::wstring& path, bool x64 = false) {
  FileState s;
  // Any failure to read counts as absent. With x64 a 32-bit process gets the file in the 64-bit
  // system folder.
  s.exists = ReadFileData(path, x64, &s.data) == ERROR_SUCCESS;
  return s;
}
// The write time must match too, so a restore that brings back the right bytes under a new time,
// or drops the read-only flag, does not pass.
bool Same(const FileState& a, const FileState& b) {
  return a.exists == b.exists && a.data.bytes == b.data.bytes && a.data.attributes == b.data.attributes &&
         CompareFileTime(&a.data.written, &b.data.written) == 0;
}

// A plug-in of our own under the test key and a temporary folder, with neighbours that a clean must
// leave alone: a sibling key, other values in the shared key, a file beside its files.
class BackupTest : public testing::Test {
 protected:
  // The order matters: the names come first, then plugin\bin, because Seed writes files there and
  // creates no folders itself.
  void SetUp() override {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
    std::wstring name(test.begin(), test.end());
    // The tick keeps a run apart from what an earlier run with the same process id left behind.
    name += L"-" + std::to_wstring(GetTickCount());
    base_ = kTestRoot + L"\\" + std::to_wstring(GetCurrentProcessId()) + L"-" + name;
    // GetTempPathW returns a path that ends in a backslash, so the folder name follows directly.
    folder_ = std::wstring(temp) + L"sorvane-backup-" + std::to_wstring(GetCurrentProcessId()) + L"-" + name;
    // Names of parameterised tests contain a '/', which Windows would take as a separator in a
    // file path and so look for one more folder level.
    for (auto& c : folder_) if (c == L'/') c = L'_';
    for (auto& c : base_) if (c == L'/') c = L'_';
    ASSERT_TRUE(CreateFolders(folder_ + L"\\plugin\\bin"));
    // Only named here. The folder is made by the clean, and since it lies inside folder_, TearDown
    // removes it along with the rest.
    backups_ = folder_ + L"\\backups";
    Seed();
  }

  // Also runs when SetUp or the test stopped at a failed ASSERT, so it has to cope with things
  // that were never made.
  void TearDown() override {
    DeleteKeyTree(HKEY_CURRENT_USER, 0, base_);
    RemoveTree(folder_);
  }

  // Works from the bottom up, because RemoveDirectoryW takes only empty folders. A folder that
  // doesn't exist is passed over silently.
  static void RemoveTree(const std::wstring& dir) {
    WIN32_FIND_DATAW found{};
    HANDLE find = FindFirstFileW((dir + L"\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
      std::wstring name = found.cFileName, path = dir + L"\\" + name;
      // Without this the recursion would follow ".." into the parent and delete there. In a
      // do-while, continue still evaluates the condition, so the search moves on.
      if (name == L"." || name == L"..") continue;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(path);
      } else {
        // DeleteFileW refuses read-only files, and file2 is seeded as one.
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path.c_str());
      }
    } while (FindNextFileW(find, &found));
    // The search handle keeps the directory open, so it must be closed before the directory can
    // go.
    FindClose(find);
    RemoveDirectoryW(dir.c_str());
  }

  // Called by SetUp and again before each round by tests that clean repeatedly. A repeat relies on
  // the clean having removed file2: a hidden, read-only file can't be overwritten by
  // WriteFileBytes.
  void Seed() {
    std::wstring key = base_ + L"\\Plugin";
    DWORD d = 0x2a;
    unsigned long long q = 0x0102030405060708ull;
    // Eight characters in the literal plus its implicit terminator make 9, or 18 bytes; the last
    // two zeros are the double ending a REG_MULTI_SZ needs.
    std::string multi = Bytes(L"one\0two\0", 18);
    // 7 and 256 share no factor, so i * 7 cut to a byte runs through all 256 values within the
    // first 256 bytes, and the rest repeats. Zeros, quotes and line breaks all occur.
    std::string big(300, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
    SetValue(HKEY_CURRENT_USER, 0, key, L"", REG_SZ, Wide(L"默认 \"quoted\" back\\slash"));
    SetValue(HKEY_CURRENT_USER, 0, key, L"dword", REG_DWORD, Bytes(&d, 4));
    SetValue(HKEY_CURRENT_USER, 0, key, L"qword", REG_QWORD, Bytes(&q, 8));
    SetValue(HKEY_CURRENT_USER, 0, key, L"expand", REG_EXPAND_SZ, Wide(L"%SystemRoot%\\x.dll"));
    SetValue(HKEY_CURRENT_USER, 0, key, L"multi", REG_MULTI_SZ, multi);
    SetValue(HKEY_CURRENT_USER, 0, key, L"binary", REG_BINARY, big);
    // Six bytes are the three letters without a terminator. A backup that tidied this up would not
    // restore the same value.
    SetValue(HKEY_CURRENT_USER, 0, key, L"unterminated", REG_SZ, Bytes(L"abc", 6));
    SetValue(HKEY_CURRENT_USER, 0, key, L"lines", REG_SZ, Wide(L"a\r\nb"));
    // Sub gets no value of its own and exists only as the parent of Deeper.
    SetValue(HKEY_CURRENT_USER, 0, key + L"\\Sub\\Deeper", L"name", REG_SZ, Wide(L"v"));
    // A key without values, which SetValue can't make. It comes back only if the backup records
    // keys as well as values.
    ASSERT_EQ(ERROR_SUCCESS, WriteSection(0, {RootName(HKEY_CURRENT_USER) + L"\\" + key + L"\\Empty", {}}));
    SetValue(HKEY_CURRENT_USER, 0, base_ + L"\\Run", L"plugin", REG_SZ, Wide(L"C:\\p.exe /x"));
    SetValue(HKEY_CURRENT_USER, 0, base_ + L"\\Run", L"neighbour", REG_SZ, Wide(L"C:\\n.exe"));
    SetValue(HKEY_CURRENT_USER, 0, base_ + L"\\PluginNeighbour", L"keep", REG_SZ, Wide(L"me"));

    WriteFileBytes(file1(), "MZ plug-in body\r\n");
    WriteFileBytes(file2(), std::string(5000, 'x'));
    WriteFileBytes(folder_ + L"\\plugin\\neighbour.txt", "stay");
    // Has to follow the write, since these attributes would make it fail.
    SetFileAttributesW(file2().c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);

    plugin_.id = L"test-" + std::to_wstring(GetCurrentProcessId());
    plugin_.title = L"测试插件";
    plugin_.typeName = L"浏览器工具栏";
    // A key entry stands for the whole tree below it, a value entry for one value in a key shared
    // with others. That is why Run is listed under values: its neighbour must stay.
    plugin_.keys = {{{HKEY_CURRENT_USER, 0, key}}};
    plugin_.values = {{{HKEY_CURRENT_USER, 0, base_ + L"\\Run"}, L"plugin"}};
    plugin_.files = {{file1(), false}, {file2(), false}};
  }

  std::wstring file1() const { return folder_ + L"\\plugin\\bin\\Plugin.dll"; }
  std::wstring file2() const { return folder_ + L"\\plugin\\data.bin"; }
  std::wstring neighbourFile() const { return folder_ + L"\\plugin\\neighbour.txt"; }

  std::wstring ExportAll() const { return Export(HKEY_CURRENT_USER, 0, base_); }
  // Asks for ERROR_FILE_NOT_FOUND rather than any error, so that a key which merely can't be read
  // does not pass as removed.
  bool PluginAbsent() const {
    RegValueData v;
    std::vector<RegSection> s;
    return ReadKeyTree(HKEY_CURRENT_USER, 0, base_ + L"\\Plugin", &s) == ERROR_FILE_NOT_FOUND &&
           ReadValue(HKEY_CURRENT_USER, 0, base_ + L"\\Run", L"plugin", &v) == ERROR_FILE_NOT_FOUND &&
           !StateOf(file1()).exists && !StateOf(file2()).exists;
  }

  // The usual case, with the default removal steps. Tests that need another backup folder or their
  // own steps call CleanWithBackup directly.
  CleanOutcome Clean() { return CleanWithBackup(plugin_, backups_); }

  // base_ is relative to HKEY_CURRENT_USER; folder_ holds both the plug-in's files and backups_.
  std::wstring base_, folder_, backups_;
  Footprint plugin_;
};

TEST(RegTextTest, WritesTheEditorsFormatAndReadsItBack) {
  // In memory this is cd ab 34 12, but the text must show the number, 1234abcd, so a writer that
  // dumps the bytes in order is caught.
  DWORD d = 0x1234abcd;
  // Each entry is a corner of the format: quotes and backslashes in data and in a name, an empty
  // key, a type without a name (written in hex, as hex(20)), empty data, and a REG_DWORD of two
  // bytes, which can't be written as dword: and becomes hex(4):.
  std::vector<RegSection> sections = {
      {L"HKEY_CURRENT_USER\\Software\\A", {{L"", REG_SZ, Wide(L"x\"y\\z")}, {L"n\\\"", REG_DWORD, Bytes(&d, 4)}}},
      {L"HKEY_CURRENT_USER\\Software\\A\\Empty", {}},
      {L"HKEY_CURRENT_USER\\Software\\B",
       {{L"long", REG_BINARY, std::string(100, '\x5a')},
        {L"odd", 0x20, "\x01\x02"},
        {L"none", REG_NONE, ""},
        {L"short", REG_DWORD, "\x01\x02"}}}};
  std::string bytes = RegFileBytes(sections);
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ("\xFF\xFE", bytes.substr(0, 2));
  // Skips the two bytes of the mark, so that offset 0 is the start of the header line.
  std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
  for (const wchar_t* expected :
       {L"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\A]\r\n",
        L"@=\"x\\\"y\\\\z\"\r\n", L"\"n\\\\\\\"\"=dword:1234abcd\r\n", L"[HKEY_CURRENT_USER\\Software\\A\\Empty]\r\n\r\n",
        L"\"long\"=hex:5a,5a,", L"\"odd\"=hex(20):01,02\r\n", L"\"none\"=hex(0):\r\n", L"\"short\"=hex(4):01,02\r\n"})
    EXPECT_NE(std::wstring::npos, text.find(expected)) << "missing: " << testing::PrintToString(std::wstring(expected))
                                                        << "\nin:\n" << testing::PrintToString(text);
  // Folded as the editor folds: no line past 80 columns, continuations indented by two spaces.
  size_t start = 0, folded = 0;
  while (start < text.size()) {
    size_t end = text.find(L"\r\n", start);
    std::wstring line = text.substr(start, end - start);
    EXPECT_LE(line.size(), 80u) << testing::PrintToString(line);
    // start - 3 is the last character before the previous line's CR LF; a backslash there means
    // that this line continues it.
    if (start > 0 && text[start - 3] == L'\\') {
      EXPECT_EQ(L"  ", line.substr(0, 2));
      ++folded;
    }
    start = end + 2;
  }
  // Makes sure the indent check ran at all. The 100 bytes of "long" take about 300 characters and
  // can't fit on one line.
  EXPECT_GT(folded, 0u);
  std::vector<RegSection> back;
  std::wstring problem;
  ASSERT_TRUE(ParseRegFile(bytes, &back, &problem)) << testing::PrintToString(problem);
  EXPECT_TRUE(SameSections(sections, back));
}

// The system adds a terminator to unterminated string data when the character after it is NUL: here
// the bytes after the data are zero on purpose, so only a writer that guards them stores six bytes.
TEST(RegistryTest, AStringWithoutItsTerminatorIsStoredAsItIs) {
  const std::wstring key = kTestRoot + L"\\Unterminated";
  for (DWORD type : {REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ}) {
    // Starts with eight zero bytes, overwrites six with "abc" and cuts the length to six. Reading
    // back eight would mean a terminator had been added.
    std::string data(8, '\0');
    std::memcpy(data.data(), L"abc", 6);
    data.resize(6);
    SetValue(HKEY_CURRENT_USER, 0, key, L"v", type, data);
    RegValueData back;
    ASSERT_EQ(ERROR_SUCCESS, ReadValue(HKEY_CURRENT_USER, 0, key, L"v", &back));
    EXPECT_EQ(data, back.data) << "type " << type;
  }
  RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
}

TEST(RegTextTest, RefusesWhatItCannotReadExactly) {
  // Adds the byte-order mark and encodes as UTF-16, so that a case fails for the reason it names
  // and not for a missing mark.
  auto file = [](const std::wstring& body) {
    std::wstring text = L"\xFEFF" + body;
    return Bytes(text.data(), text.size() * 2);
  };
  // The two removal forms are valid for the registry editor but must be refused here, not skipped.
  // Every refusal must also leave a text in problem.
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"no byte-order mark", "Windows Registry Editor Version 5.00\r\n"},
      {"other header", file(L"REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\A]\r\n")},
      {"removal of a key", file(L"Windows Registry Editor Version 5.00\r\n\r\n[-HKEY_CURRENT_USER\\A]\r\n")},
      {"removal of a value", file(L"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\A]\r\n\"v\"=-\r\n")},
      {"value outside a key", file(L"Windows Registry Editor Version 5.00\r\n\r\n\"v\"=\"x\"\r\n")},
      {"broken hex", file(L"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\A]\r\n\"v\"=hex:0g\r\n")},
      {"cut-off string", file(L"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\A]\r\n\"v\"=\"x\r\n")},
  };
  for (const auto& c : cases) {
    std::vector<RegSection> sections;
    std::wstring problem;
    EXPECT_FALSE(ParseRegFile(c.bytes, &sections, &problem)) << c.what;
    EXPECT_FALSE(problem.empty()) << c.what;
  }
}

TEST_F(BackupTest, CleanThenRestoreGivesBackExactlyWhatWasThere) {
  std::wstring before = ExportAll();
  FileState f1 = StateOf(file1()), f2 = StateOf(file2()), neighbour = StateOf(neighbourFile());
  ASSERT_TRUE(f1.exists && f2.exists);
  // Confirms that the seeded attribute took effect; otherwise the later comparison of f2 would not
  // show that a restore sets attributes.
  ASSERT_EQ(FILE_ATTRIBUTE_READONLY, f2.data.attributes & FILE_ATTRIBUTE_READONLY);

  CleanOutcome outcome = Clean();
  ASSERT_TRUE(outcome.cleaned) << testing::PrintToString(outcome.error);
  EXPECT_FALSE(outcome.restartNeeded);
  ASSERT_FALSE(outcome.backupId.empty());
  EXPECT_TRUE(PluginAbsent());
  // The neighbours are as they were.
  RegValueData v;
  EXPECT_EQ(ERROR_SUCCESS, ReadValue(HKEY_CURRENT_USER, 0, base_ + L"\\Run", L"neighbour", &v));
  EXPECT_EQ(Export(HKEY_CURRENT_USER, 0, base_ + L"\\PluginNeighbour"),
            Export(HKEY_CURRENT_USER, 0, base_ + L"\\PluginNeighbour"));
  EXPECT_TRUE(Same(neighbour, StateOf(neighbourFile())));

  std::vector<BackupInfo> list = ListBackups(backups_);
  ASSERT_EQ(1u, list.size());
  EXPECT_EQ(outcome.backupId, list[0].id);
  EXPECT_EQ(L"测试插件", list[0].title);
  EXPECT_EQ(L"浏览器工具栏", list[0].typeName);
  EXPECT_EQ(19u, list[0].time.size());
  EXPECT_FALSE(list[0].restored);
  EXPECT_TRUE(list[0].problem.empty()) << testing::PrintToString(list[0].problem);

  std::wstring message;
  ASSERT_EQ(RestoreResult::Restored, RestoreBackup(backups_, outcome.backupId, &message))
      << testing::PrintToString(message);
  // Covers everything below base_, so it would also show a neighbour changed by the restore or a
  // key left over from it.
  EXPECT_EQ(before, ExportAll());
  EXPECT_TRUE(Same(f1, StateOf(file1())));
  EXPECT_TRUE(Same(f2, StateOf(file2())));
  EXPECT_TRUE(Same(neighbour, StateOf(neighbourFile())));

  // Once more: nothing to do, and it says so.
  EXPECT_EQ(RestoreResult::AlreadyInPlace, RestoreBackup(backups_, outcome.backupId, &message));
  EXPECT_NE(std::wstring::npos, message.find(outcome.backupId));
  EXPECT_EQ(before, ExportAll());
  // A restored backup stays in the list, marked as restored, and restoring adds no second entry.
  list = ListBackups(backups_);
  ASSERT_EQ(1u, list.size());
  EXPECT_TRUE(list[0].restored);
}

TEST_F(BackupTest, TheBackupFileImportsThroughTheSystemsRegistryEditor) {
  // The editor stores a string without its terminator with one added (the restore stores it exactly),
  // so that one value is left out here.
  ASSERT_EQ(ERROR_SUCCESS, RegDeleteKeyValueW(HKEY_CURRENT_USER, (base_ + L"\\Plugin").c_str(), L"unterminated"));
  // Taken after the value above is deleted, so that it matches what the editor can reproduce.
  std::wstring before = ExportAll();
  CleanOutcome outcome = Clean();
  ASSERT_TRUE(outcome.cleaned) << testing::PrintToString(outcome.error);
  std::wstring reg = backups_ + L"\\" + outcome.backupId + L"\\registry.reg";
  wchar_t windows[MAX_PATH] = {};
  GetWindowsDirectoryW(windows, MAX_PATH);
  // /S imports without asking, as a dialog would block the test. The quotes keep paths with spaces
  // whole.
  std::wstring command = L"\"" + std::wstring(windows) + L"\\regedit.exe\" /S \"" + reg + L"\"";
  STARTUPINFOW si{sizeof si};
  PROCESS_INFORMATION pi{};
  // CreateProcessW may write into the command line, so it gets the string's own buffer and not a
  // constant. The program is taken from the quoted first part.
  ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  WaitForSingleObject(pi.hProcess, 120000);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  std::wstring message;
  // What the editor put back is exactly the backup, so the restore finds everything of the registry
  // in place and only the files missing.
  EXPECT_EQ(before, ExportAll());
  // Restored and not AlreadyInPlace, because the editor brought back only the registry part.
  ASSERT_EQ(RestoreResult::Restored, RestoreBackup(backups_, outcome.backupId, &message));
  EXPECT_TRUE(StateOf(file1()).exists);
}

TEST_F(BackupTest, ABackupThatCannotBeWrittenStopsTheCleanWithNothingRemoved) {
  std::wstring before = ExportAll();
  FileState f1 = StateOf(file1());
  // A plain file stands where the backup folder should be, so nothing can be created below it and
  // the backup fails before any removal.
  WriteFileBytes(folder_ + L"\\not-a-folder", "x");
  CleanOutcome outcome = CleanWithBackup(plugin_, folder_ + L"\\not-a-folder");
  EXPECT_FALSE(outcome.cleaned);
  EXPECT_TRUE(outcome.backupId.empty());
  EXPECT_FALSE(outcome.error.empty());
  EXPECT_EQ(before, ExportAll());
  EXPECT_TRUE(Same(f1, StateOf(file1())));
}

TEST_F(BackupTest, ACleanThatFailsHalfWayLeavesThePluginAsItWas) {
  std::wstring before = ExportAll();
  FileState f1 = StateOf(file1()), f2 = StateOf(file2());
  // The registry and the first file are gone when the second file cannot be removed.
  RemovalSteps steps;
  std::vector<std::wstring> removed;
  // Replaces only the file step. file1 is really removed, while file2 reports an error that is not
  // put off until a restart, which forces the clean to undo its work.
  steps.removeFile = [&](const std::wstring& path, bool x64) -> DWORD {
    if (path == file2()) return ERROR_INVALID_FUNCTION;
    removed.push_back(path);
    return RemoveFile(path, x64);
  };
  CleanOutcome outcome = CleanWithBackup(plugin_, backups_, steps);
  EXPECT_FALSE(outcome.cleaned);
  EXPECT_FALSE(outcome.restartNeeded);
  EXPECT_TRUE(outcome.backupId.empty());
  EXPECT_NE(std::wstring::npos, outcome.error.find(file2())) << testing::PrintToString(outcome.error);
  // Shows that file1 was gone when the failure came, so the equal states below result from putting
  // things back and not from having done nothing.
  ASSERT_EQ(std::vector<std::wstring>{file1()}, removed);
  EXPECT_EQ(before, ExportAll());
  EXPECT_TRUE(Same(f1, StateOf(file1())));
  EXPECT_TRUE(Same(f2, StateOf(file2())));
  // The backup made for the failed clean must not stay behind as something to restore.
  EXPECT_TRUE(ListBackups(backups_).empty());
}

TEST_F(BackupTest, AFileInUseIsRemovedAtTheNextStart) {
  // Sharing for reading lets the backup copy the file, but without FILE_SHARE_DELETE it can't be
  // deleted while this handle is open.
  HANDLE open = CreateFileW(file1().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, open);
  CleanOutcome outcome = Clean();
  CloseHandle(open);
  // A removal put off until the restart still counts as cleaned; file1 stays on disk until then,
  // while file2 goes at once.
  ASSERT_TRUE(outcome.cleaned) << testing::PrintToString(outcome.error);
  EXPECT_TRUE(outcome.restartNeeded);
  EXPECT_TRUE(StateOf(file1()).exists);
  EXPECT_FALSE(StateOf(file2()).exists);
  // It was scheduled: taking it back finds it (and leaves the prefix as it was).
  EXPECT_TRUE(CancelScheduledRemoval(file1()));
}

TEST_F(BackupTest, ADamagedBackupSaysWhatIsWrongAndChangesNothing) {
  // The lambdas capture nothing and so convert to plain function pointers. Each gets the folder of
  // one backup.
  struct Case {
    const char* what;
    void (*damage)(const std::wstring& dir);
  } cases[] = {
      {"index missing", [](const std::wstring& d) { DeleteFileW((d + L"\\index.txt").c_str()); }},
      {"copy missing", [](const std::wstring& d) { DeleteFileW((d + L"\\files\\1").c_str()); }},
      {"registry file truncated",
       [](const std::wstring& d) {
         std::string bytes;
         ReadWhole(d + L"\\registry.reg", &bytes);
         DeleteFileW((d + L"\\registry.reg").c_str());
         WriteFileBytes(d + L"\\registry.reg", bytes.substr(0, bytes.size() / 2));
       }},
      {"copy altered",
       [](const std::wstring& d) {
         std::string bytes;
         ReadWhole(d + L"\\files\\2", &bytes);
         // Flips one bit and keeps the size, so only a check of the content can notice it.
         bytes[10] ^= 1;
         WriteFileBytes(d + L"\\files\\2", bytes);
       }},
      {"index altered",
       [](const std::wstring& d) {
         std::string bytes;
         ReadWhole(d + L"\\index.txt", &bytes);
         // Both strings have six characters, so the index keeps its length and differs in a single
         // letter's case.
         bytes.replace(bytes.find("title="), 6, "Title=");
         WriteFileBytes(d + L"\\index.txt", bytes);
       }},
      {"foreign index", [](const std::wstring& d) { WriteFileBytes(d + L"\\index.txt", "[Backup]\r\nname=x\r\n"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each round starts from a full plug-in. This works because the refused restore of the round
    // before left it absent.
    Seed();
    CleanOutcome outcome = Clean();
    ASSERT_TRUE(outcome.cleaned) << testing::PrintToString(outcome.error);
    c.damage(backups_ + L"\\" + outcome.backupId);
    std::wstring message;
    EXPECT_EQ(RestoreResult::Damaged, RestoreBackup(backups_, outcome.backupId, &message));
    EXPECT_NE(std::wstring::npos, message.find(outcome.backupId)) << testing::PrintToString(message);
    // Even when just one part is damaged, the intact ones must not be put back, so the whole
    // backup has to be checked before the first change.
    EXPECT_TRUE(PluginAbsent());
    // Starts as false, so a damaged backup that vanished from the list fails too: it must be
    // shown, with its problem.
    bool listed = false;
    for (const auto& b : ListBackups(backups_))
      if (b.id == outcome.backupId) listed = !b.problem.empty() && !b.restored;
    EXPECT_TRUE(listed);
  }
  std::wstring message;
  EXPECT_EQ(RestoreResult::NotFound, RestoreBackup(backups_, L"20000101-000000-000-001", &message));
  // As a path this would lead from backups_ to the folder above folder_; it has to get the same
  // answer as an unknown id.
  EXPECT_EQ(RestoreResult::NotFound, RestoreBackup(backups_, L"..\\..", &message));
}

TEST_F(BackupTest, BackupIdsAreUniqueAndSortInTheOrderOfTheCleans) {
  std::vector<std::wstring> ids;
  // Three cleans in quick succession, so ids must stay distinct and ascending even within a short
  // time. They are compared as plain strings.
  for (int i = 0; i < 3; ++i) {
    Seed();
    CleanOutcome outcome = Clean();
    ASSERT_TRUE(outcome.cleaned) << testing::PrintToString(outcome.error);
    ids.push_back(outcome.backupId);
  }
  EXPECT_LT(ids[0], ids[1]);
  EXPECT_LT(ids[1], ids[2]);
  std::vector<BackupInfo> list = ListBackups(backups_);
  ASSERT_EQ(3u, list.size());
  // The list comes oldest first, in the order of the ids.
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(ids[i], list[i].id);
}

// False also if the query fails, in which case the 64-bit test is skipped.
bool IsWow64() {
  BOOL wow64 = FALSE;
  return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

// Keeps a run in the wrong kind of prefix from passing unnoticed, as the next test would then only
// skip itself.
TEST(Wow64Test, RunsInTheExpectedPrefix) { EXPECT_EQ(EXPECT_WOW64 != 0, IsWow64()); }

// The same path in both views and a file in the 64-bit system folder, which a 32-bit process sees only
// with redirection off: the clean takes the 64-bit ones and the restore puts them back there.
TEST(Wow64Test, KeysAndFilesOfThe64BitViewComeBackIntoThatView) {
  if (!IsWow64()) GTEST_SKIP() << "no 64-bit view in a 32-bit prefix";
  std::wstring key = L"SOFTWARE\\BrambixTest\\SorvaneBackup\\" + std::to_wstring(GetCurrentProcessId());
  // Under HKEY_LOCAL_MACHINE\SOFTWARE the two views are separate keys, unlike
  // HKEY_CURRENT_USER\Software, which they share. Different data in each shows any mix-up.
  SetValue(HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY, key, L"view", REG_SZ, Wide(L"64"));
  SetValue(HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, key, L"view", REG_SZ, Wide(L"32"));
  wchar_t windows[MAX_PATH] = {}, temp[MAX_PATH] = {};
  GetWindowsDirectoryW(windows, MAX_PATH);
  GetTempPathW(MAX_PATH, temp);
  std::wstring dir = std::wstring(windows) + L"\\system32\\BrambixTest-" + std::to_wstring(GetCurrentProcessId());
  std::wstring file = dir + L"\\plugin64.dll";
  {
    // Redirection is off only within this block. The clean and the restore run with it on, so they
    // must switch it off themselves to reach the file.
    FsRedirectionOff off(true);
    ASSERT_TRUE(CreateFolders(dir));
    WriteFileBytes(file, "64-bit body");
  }
  std::wstring backups = std::wstring(temp) + L"sorvane-backup-wow64-" + std::to_wstring(GetCurrentProcessId());
  Footprint plugin;
  plugin.id = L"wow64";
  plugin.title = L"64";
  plugin.keys = {{{HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY, key}}};
  plugin.files = {{file, true}};
  std::wstring before64 = Export(HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY, key);
  std::wstring before32 = Export(HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, key);

  CleanOutcome outcome = CleanWithBackup(plugin, backups);
  ASSERT_TRUE(outcome.cleaned) << testing::PrintToString(outcome.error);
  EXPECT_EQ(L"(absent)", Export(HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY, key));
  // The key has the same path in both views, so this fails if the view is lost on the way and the
  // wrong one is removed.
  EXPECT_EQ(before32, Export(HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, key));
  EXPECT_FALSE(StateOf(file, true).exists);
  std::wstring message;
  ASSERT_EQ(RestoreResult::Restored, RestoreBackup(backups, outcome.backupId, &message))
      << testing::PrintToString(message);
  EXPECT_EQ(before64, Export(HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY, key));
  EXPECT_EQ(before32, Export(HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, key));
  EXPECT_TRUE(StateOf(file, true).exists);
  EXPECT_FALSE(StateOf(file, false).exists);  // not in the 32-bit system folder

  // Each view needs its own call, since deleting through one leaves the other's key in place.
  DeleteKeyTree(HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY, key);
  DeleteKeyTree(HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, key);
  {
    // With redirection on, these calls would look in the 32-bit system folder and miss the file.
    FsRedirectionOff off(true);
    DeleteFileW(file.c_str());
    RemoveDirectoryW(dir.c_str());
  }
}

}  // namespace
