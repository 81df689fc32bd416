// Restore.exe run as a process: its command-line forms over a real backup, its window, and the host's
// menu item that opens that window.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "suite/common/StandIn.h"
#include "suite/host/HostCommands.h"
#include "suite/sorvane/backup/Files.h"
#include "suite/sorvane/backup/Registry.h"
#include "suite/sorvane/machine/Backup.h"

using namespace sorvane::machine;

namespace {

constexpr wchar_t kWindowTitle[] = L"恢复已清除的插件";

class Handle {
 public:
  explicit Handle(HANDLE h = nullptr) : h_(h) {}
  ~Handle() {
    if (h_ && h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return h_; }
  HANDLE* put() { return &h_; }

 private:
  HANDLE h_;
};

struct ProgramRun {
  DWORD exitCode = 0xFFFFFFFF;
  std::string output;
};

// Runs the program to its end with standard output in a file.
ProgramRun RunProgram(const std::wstring& exe, const std::wstring& args) {
  ProgramRun run;
  wchar_t temp[MAX_PATH] = {}, name[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  GetTempFileNameW(temp, L"rst", 0, name);
  {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    Handle out(CreateFileW(name, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr));
    STARTUPINFOW si{sizeof si};
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = out.get();
    si.hStdError = out.get();
    PROCESS_INFORMATION pi{};
    std::wstring command = L"\"" + exe + L"\" " + args;
    if (!CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi))
      return run;
    Handle process(pi.hProcess), thread(pi.hThread);
    WaitForSingleObject(process.get(), 120000);
    GetExitCodeProcess(process.get(), &run.exitCode);
  }
  ReadWhole(name, &run.output);
  DeleteFileW(name);
  return run;
}

// A program a test started does not outlive the test, also when the test stops at a failed check:
// left running, it would keep the test run from ending.
class EndsWithTheTest {
 public:
  explicit EndsWithTheTest(HANDLE process) : process_(process) {}
  ~EndsWithTheTest() {
    if (process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) TerminateProcess(process_, 1);
  }
  EndsWithTheTest(const EndsWithTheTest&) = delete;
  EndsWithTheTest& operator=(const EndsWithTheTest&) = delete;

 private:
  HANDLE process_;
};

// Waits (bounded) until `done` holds; its last answer.
template <typename Done>
bool WaitUntil(Done done) {
  for (DWORD start = GetTickCount(); GetTickCount() - start < 60000; Sleep(50))
    if (done()) return true;
  return done();
}

HWND WaitForWindow(const wchar_t* title, DWORD processId) {
  for (int i = 0; i < 1200; ++i) {
    HWND found = nullptr;
    while ((found = FindWindowExW(nullptr, found, nullptr, title))) {
      DWORD owner = 0;
      GetWindowThreadProcessId(found, &owner);
      if (!processId || owner == processId) return found;
    }
    Sleep(50);
  }
  return nullptr;
}

class RestoreProgramTest : public testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
    std::wstring name(test.begin(), test.end());
    // The tick keeps a run apart from what an earlier run with the same process id left behind.
    name += L"-" + std::to_wstring(GetTickCount());
    key_ = L"Software\\BrambixTest\\SorvaneBackup\\" + std::to_wstring(GetCurrentProcessId()) + L"-" + name;
    backups_ = std::wstring(temp) + L"sorvane-restore-" + std::to_wstring(GetCurrentProcessId()) + L"-" + name;
    SetEnvironmentVariableW(L"SORVANE_BACKUP", backups_.c_str());
    ASSERT_EQ(ERROR_SUCCESS, WriteSection(0, {L"HKEY_CURRENT_USER\\" + key_, {{L"v", REG_DWORD, std::string(4, '\x07')}}}));
    plugin_.id = L"restore-test";
    plugin_.title = L"恢复测试插件";
    plugin_.typeName = L"启动项";
    plugin_.keys = {{{HKEY_CURRENT_USER, 0, key_}}};
    CleanOutcome outcome = CleanWithBackup(plugin_, backups_);
    ASSERT_TRUE(outcome.cleaned) << testing::PrintToString(outcome.error);
    id_ = outcome.backupId;
  }

  void TearDown() override {
    SetEnvironmentVariableW(L"SORVANE_BACKUP", nullptr);
    DeleteKeyTree(HKEY_CURRENT_USER, 0, key_);
    std::wstring dir = backups_ + L"\\" + id_;
    DeleteFileW((dir + L"\\registry.reg").c_str());
    DeleteFileW((dir + L"\\index.txt").c_str());
    RemoveDirectoryW(dir.c_str());
    RemoveDirectoryW(backups_.c_str());
  }

  bool KeyBack() const {
    RegValueData v;
    return ReadValue(HKEY_CURRENT_USER, 0, key_, L"v", &v) == ERROR_SUCCESS;
  }

  std::wstring exe_ = std::wstring(TEST_SUITE_DIR) + L"\\Restore.exe";
  std::wstring key_, backups_, id_;
  Footprint plugin_;
};

TEST_F(RestoreProgramTest, CommandLineListsRestoresAndSaysWhenThereIsNothingToDo) {
  // Checked by its exit code alone: under Wine the first program a test starts may lose what it
  // writes to a handed-over output.
  ProgramRun usage = RunProgram(exe_, L"one two");
  EXPECT_EQ(1u, usage.exitCode) << usage.output;
  ProgramRun list = RunProgram(exe_, L"list");
  EXPECT_EQ(0u, list.exitCode);
  std::wstring text = standin::FromUtf8(list.output);
  EXPECT_EQ(0u, text.find(id_ + L"\t")) << list.output;
  EXPECT_NE(std::wstring::npos, text.find(L"\t启动项\t恢复测试插件\t可恢复\r\n")) << list.output;

  ProgramRun first = RunProgram(exe_, id_);
  EXPECT_EQ(0u, first.exitCode) << first.output;
  EXPECT_NE(std::wstring::npos, standin::FromUtf8(first.output).find(L"已恢复备份 " + id_)) << first.output;
  EXPECT_TRUE(KeyBack());

  ProgramRun again = RunProgram(exe_, L"--all");
  EXPECT_EQ(0u, again.exitCode) << again.output;
  EXPECT_NE(std::wstring::npos, standin::FromUtf8(again.output).find(L"未作任何更改")) << again.output;

  ProgramRun unknown = RunProgram(exe_, L"20000101-000000-000-001");
  EXPECT_EQ(3u, unknown.exitCode) << unknown.output;
}

TEST_F(RestoreProgramTest, ADamagedBackupMakesTheProgramFailAndNameIt) {
  DeleteFileW((backups_ + L"\\" + id_ + L"\\registry.reg").c_str());
  ProgramRun run = RunProgram(exe_, id_);
  EXPECT_EQ(2u, run.exitCode);
  std::wstring text = standin::FromUtf8(run.output);
  EXPECT_NE(std::wstring::npos, text.find(id_)) << run.output;
  EXPECT_NE(std::wstring::npos, text.find(L"registry.reg")) << run.output;
  EXPECT_FALSE(KeyBack());
}

// The window lists the backup; its button restores the selected one and tells how that went.
TEST_F(RestoreProgramTest, TheWindowRestoresTheSelectedBackup) {
  STARTUPINFOW si{sizeof si};
  PROCESS_INFORMATION pi{};
  std::wstring command = L"\"" + exe_ + L"\"";
  ASSERT_TRUE(CreateProcessW(exe_.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  Handle process(pi.hProcess), thread(pi.hThread);
  EndsWithTheTest ends(process.get());
  HWND window = WaitForWindow(kWindowTitle, pi.dwProcessId);
  ASSERT_TRUE(window);
  // The window is found by its title as soon as it exists: before its controls are made, and before
  // it has listed the backups.
  HWND list = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    if (!list) list = GetDlgItem(window, 1001);
    return list && ListView_GetItemCount(list) == 1 &&
           ListView_GetItemState(list, 0, LVIS_SELECTED) == LVIS_SELECTED;
  }));
  PostMessageW(GetDlgItem(window, 1002), BM_CLICK, 0, 0);
  // The result comes in a message box of that process.
  HWND box = nullptr;
  for (int i = 0; i < 1200 && !box; ++i) {
    HWND found = nullptr;
    while (!box && (found = FindWindowExW(nullptr, found, L"#32770", kWindowTitle))) {
      DWORD owner = 0;
      GetWindowThreadProcessId(found, &owner);
      if (owner == pi.dwProcessId && found != window) box = found;
    }
    if (!box) Sleep(50);
  }
  ASSERT_TRUE(box);
  EXPECT_TRUE(KeyBack());
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  for (int i = 0; i < 200 && IsWindow(box); ++i) Sleep(50);
  std::vector<BackupInfo> after = ListBackups(backups_);
  ASSERT_EQ(1u, after.size());
  EXPECT_TRUE(after[0].restored);
  PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(process.get(), 60000));
}

// The host's menu item starts the restore program beside it.
TEST_F(RestoreProgramTest, TheHostMenuOpensTheRestoreWindow) {
  std::wstring host = std::wstring(TEST_SUITE_DIR) + L"\\Tessaly.exe";
  std::wstring command = L"\"" + host + L"\" /module=Z:\\nonexistent\\Brambix.dll";
  STARTUPINFOW si{sizeof si};
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessW(host.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  Handle process(pi.hProcess), thread(pi.hThread);
  EndsWithTheTest ends(process.get());
  HWND frame = nullptr;
  for (int i = 0; i < 1200 && !frame; ++i) {
    HWND found = nullptr;
    while (!frame && (found = FindWindowExW(nullptr, found, kHostWindowClass, nullptr))) {
      DWORD owner = 0;
      GetWindowThreadProcessId(found, &owner);
      if (owner == pi.dwProcessId) frame = found;
    }
    if (!frame) Sleep(50);
  }
  ASSERT_TRUE(frame);
  // (The menu's items cannot be read from another process under Wine; the command is the item's.)
  ASSERT_TRUE(GetMenu(frame));
  PostMessageW(frame, WM_COMMAND, kHostCmdRestore, 0);
  HWND window = WaitForWindow(kWindowTitle, 0);
  ASSERT_TRUE(window);
  DWORD restoreProcess = 0;
  GetWindowThreadProcessId(window, &restoreProcess);
  EXPECT_NE(pi.dwProcessId, restoreProcess);
  Handle restore(OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, restoreProcess));
  EndsWithTheTest endsToo(restore.get());
  PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
  if (restore.get()) {
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(restore.get(), 60000));
  }
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(process.get(), 60000));
}

}  // namespace
