// The machine engine's backup folder cannot take a backup: no clean removes anything. The page
// runs over the stand-in engine scanning the machine, with one plug-in seeded under HKCU and rated
// bad by a catalogue of the case's own. Under Wine run by the administrator neither a read-only
// folder nor a full disk can be made, so the child's engine module gets file calls that behave as
// they do: for the read-only folder, creating anything inside it is refused; for the full disk,
// every write takes part of its data and then fails.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "tests/engine/EngineTestSupport.h"
#include "tests/page/PageHarness.h"
#include "tests/page/SuiteLayout.h"
#include "tests/reliability_faults/FaultCase.h"

using namespace pagetest;

namespace {

const std::wstring kBho = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Browser Helper Objects";

struct BackupCase {
  const char* name;
};

class BackupFaults : public ::testing::TestWithParam<BackupCase> {};

TEST_P(BackupFaults, NoCleanRemovesAnything) {
  LayoutSpec spec;  // the stand-in engine; the child makes it scan the machine
  const std::string name = GetParam().name;
  reliability::RunCase(spec, "ChildBackup.NothingRemoved", std::wstring(name.begin(), name.end()));
}

INSTANTIATE_TEST_SUITE_P(Reliability, BackupFaults,
                         ::testing::Values(BackupCase{"ReadOnlyFolder"}, BackupCase{"FullDisk"}),
                         [](const ::testing::TestParamInfo<BackupCase>& info) { return std::string(info.param.name); });

// ---- The child.

std::wstring g_backups;  // the backup folder, as the engine is told it
std::atomic<int> g_refused{0};

bool InBackups(const wchar_t* path) {
  return path && _wcsnicmp(path, g_backups.c_str(), g_backups.size()) == 0;
}

HANDLE WINAPI ReadOnlyCreateFile(const wchar_t* path, DWORD access, DWORD share, SECURITY_ATTRIBUTES* security,
                                 DWORD disposition, DWORD flags, HANDLE templateFile) {
  if (InBackups(path) && (disposition != OPEN_EXISTING || (access & (GENERIC_WRITE | GENERIC_ALL | DELETE)))) {
    ++g_refused;
    ::SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  return ::CreateFileW(path, access, share, security, disposition, flags, templateFile);
}

BOOL WINAPI ReadOnlyCreateDirectory(const wchar_t* path, SECURITY_ATTRIBUTES* security) {
  if (InBackups(path) && _wcsicmp(path, g_backups.c_str()) != 0) {
    ++g_refused;
    ::SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return ::CreateDirectoryW(path, security);
}

BOOL WINAPI FullDiskWrite(HANDLE file, const void* data, DWORD size, DWORD* written, OVERLAPPED* overlapped) {
  ++g_refused;
  DWORD part = 0;
  if (size > 1) ::WriteFile(file, data, size / 2, &part, overlapped);
  if (written) *written = part;
  ::SetLastError(ERROR_DISK_FULL);
  return FALSE;
}

void SetText(const std::wstring& path, const wchar_t* name, const std::wstring& text) {
  HKEY key = nullptr;
  ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), 0);
  ::RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  ::RegCloseKey(key);
}

// The seeded plug-in's keys, removed again whatever the case did.
class SeededPlugin {
 public:
  SeededPlugin(const std::wstring& folder) {
    GUID guid{};
    ::CoCreateGuid(&guid);
    wchar_t text[64] = {};
    ::StringFromGUID2(guid, text, 64);
    id = text;
    title = L"备份测试插件" + id.substr(1, 8);
    module = folder + L"\\Helper.dll";
    enginetest::CopyTo(std::wstring(TEST_BINARY_DIR) + L"\\samples\\YifanHelper.dll", module);
    SetText(kBho + L"\\" + id, L"", title);
    SetText(kBho + L"\\" + id, L"NoExplorer", L"1");
    SetText(L"Software\\Classes\\CLSID\\" + id, L"", title);
    SetText(L"Software\\Classes\\CLSID\\" + id + L"\\InprocServer32", L"", module);
  }
  ~SeededPlugin() {
    ::RegDeleteTreeW(HKEY_CURRENT_USER, (kBho + L"\\" + id).c_str());
    ::RegDeleteKeyW(HKEY_CURRENT_USER, (kBho + L"\\" + id).c_str());
    ::RegDeleteTreeW(HKEY_CURRENT_USER, (L"Software\\Classes\\CLSID\\" + id).c_str());
    ::RegDeleteKeyW(HKEY_CURRENT_USER, (L"Software\\Classes\\CLSID\\" + id).c_str());
  }
  bool Intact() const {
    return pagetest::UserKeyExists(kBho + L"\\" + id) && pagetest::UserKeyExists(L"Software\\Classes\\CLSID\\" + id + L"\\InprocServer32") &&
           ::GetFileAttributesW(module.c_str()) != INVALID_FILE_ATTRIBUTES;
  }
  std::wstring id, title, module;
};

TEST(ChildBackup, NothingRemoved) {
  const std::wstring name = reliability::CaseName();
  const std::wstring folder = ExeFolder();
  SeededPlugin plugin(folder);
  ASSERT_TRUE(plugin.Intact());
  std::string catalogue = "<catalogue><plugin clsid=\"" + Utf8(plugin.id) +
                          "\" legacyId=\"1203\" score=\"-72\" cleanType=\"5\"/></catalogue>";
  ASSERT_TRUE(WriteBytes(folder + L"\\catalogue.xml", catalogue));
  g_backups = folder + L"\\backup";
  ::CreateDirectoryW(g_backups.c_str(), nullptr);
  ::SetEnvironmentVariableW(L"SORVANE_DATA", nullptr);
  ::SetEnvironmentVariableW(L"SORVANE_STATE", folder.c_str());
  ::SetEnvironmentVariableW(L"SORVANE_CATALOGUE", (folder + L"\\catalogue.xml").c_str());
  ::SetEnvironmentVariableW(L"SORVANE_BACKUP", g_backups.c_str());

  HostedPage page;
  ASSERT_TRUE(page.Create());
  page.Activate();
  page.Click(kStart);
  ASSERT_TRUE(page.WaitForIdle(kPatienceMs * 2));
  HWND list = page.Item(kList);
  const int row = pagetest::RowContaining(list, plugin.title);
  ASSERT_GE(row, 0) << "the seeded plug-in is listed";
  for (int i = 0; i < ListView_GetItemCount(list); ++i) ListView_SetCheckState(list, i, i == row);

  HMODULE engine = ::GetModuleHandleW(L"Sorvane.dll");
  ASSERT_NE(engine, nullptr);
  if (name == L"ReadOnlyFolder") {
    ASSERT_TRUE(PatchImport(engine, "kernel32.dll", "CreateFileW", reinterpret_cast<void*>(&ReadOnlyCreateFile)));
    ASSERT_TRUE(
        PatchImport(engine, "kernel32.dll", "CreateDirectoryW", reinterpret_cast<void*>(&ReadOnlyCreateDirectory)));
  } else {
    ASSERT_TRUE(PatchImport(engine, "kernel32.dll", "WriteFile", reinterpret_cast<void*>(&FullDiskWrite)));
  }
  {
    MessageBoxUser user(IDCANCEL, 3000);  // no browser or shell is closed for the clean
    ::SendMessageW(page.page(), WM_COMMAND, MAKEWPARAM(kClean, BN_CLICKED), 0);
    EXPECT_TRUE(page.WaitForIdle());
    user.Done();
  }
  PatchImport(engine, "kernel32.dll", "CreateFileW", reinterpret_cast<void*>(&::CreateFileW));
  PatchImport(engine, "kernel32.dll", "CreateDirectoryW", reinterpret_cast<void*>(&::CreateDirectoryW));
  PatchImport(engine, "kernel32.dll", "WriteFile", reinterpret_cast<void*>(&::WriteFile));

  EXPECT_GE(g_refused.load(), 1) << "the backup was never attempted";
  EXPECT_TRUE(plugin.Intact()) << "the clean removed something without its backup";
  EXPECT_GE(pagetest::RowContaining(list, plugin.title), 0);
  EXPECT_EQ(page.entry()->QueryClose(), 1);
}

}  // namespace
