// Scan, clean, restore, scan again: the page over the engine that scans the machine, with one
// plug-in seeded in the registry, rated bad by a catalogue of the test's own.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include <string>

#include "contracts/PageEntry.h"
#include "suite/sorvane/machine/Backup.h"
#include "tests/page/PageHarness.h"

namespace {

using pagetest::Page;
using pagetest::PumpUntil;
using pagetest::TestHost;
using pagetest::TextOf;

// Relative to HKEY_CURRENT_USER in all its uses here, so seeding, checking and cleanup stay in the
// user's own part of the registry.
const std::wstring kBho = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Browser Helper Objects";

// The text keeps its braces, 38 characters and the terminating null, so 64 is ample. It serves
// unchanged as a registry key name and as the clsid attribute in the catalogue.
std::wstring NewClassId() {
  GUID guid{};
  CoCreateGuid(&guid);
  wchar_t text[64] = {};
  StringFromGUID2(guid, text, 64);
  return text;
}

// Creates the key with any missing parents; an empty name writes the key's default value. A fatal
// check in this helper returns from the helper alone, so the test body goes on to its next line.
void SetText(const std::wstring& path, const wchar_t* name, const std::wstring& text) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), 0);
  // REG_SZ data is counted in bytes with its terminating null: L"1" is (1 + 1) * 2 = 4 bytes.
  RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                 static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
}

// Answers every question of this process's modal dialogs with Cancel: no browser or shell is closed.
class Refuser {
 public:
  Refuser() : thread_(CreateThread(nullptr, 0, &Refuser::Run, this, 0, nullptr)) {}
  ~Refuser() {
    // The thread reads stop_ through this object, so it must be finished before the members go. It
    // notices the flag after its current round, at most one 50 ms sleep later.
    stop_ = true;
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
  }

 private:
  static DWORD WINAPI Run(void* self) {
    auto* me = static_cast<Refuser*>(self);
    while (!me->stop_) {
      EnumWindows(&Refuser::Visit, 0);
      Sleep(50);
    }
    return 0;
  }
  // Runs on the helper thread, since the thread that clicked may be held inside the modal dialog.
  // The message is posted, so this thread does not wait for the answer; TRUE carries the
  // enumeration on to further dialogs.
  static BOOL CALLBACK Visit(HWND w, LPARAM) {
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    wchar_t cls[64] = {};
    GetClassNameW(w, cls, 64);
    if (pid == GetCurrentProcessId() && std::wstring(cls) == L"#32770" && IsWindowVisible(w))
      PostMessageW(w, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(w, IDCANCEL)));
    return TRUE;
  }
  // Declared before thread_ because members are initialised in declaration order: the flag is
  // false before the thread can read it.
  volatile bool stop_ = false;
  HANDLE thread_;
};

TEST(MachinePage, ScanCleanRestoreAndScanAgainFindsThePlugin) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  // Wine hands out the same small process ids again in later sessions: the time makes the folder,
  // and so its backups, this run's own.
  const std::wstring folder = std::wstring(temp) + L"brambix-machine-page-" + std::to_wstring(GetCurrentProcessId()) +
                              L"-" + std::to_wstring(GetTickCount64());
  CreateDirectoryW(folder.c_str(), nullptr);
  const std::wstring id = NewClassId();
  // Skips the opening brace and takes the first eight hex digits: {1A2B3C4D-... gives 1A2B3C4D.
  // The title is thus unique enough to find the row by its text.
  const std::wstring title = L"机器清理测试" + id.substr(1, 8);
  const std::wstring module = folder + L"\\Helper.dll";
  // A copy, because cleaning is expected to delete the module file; the sample itself must survive
  // for later runs.
  ASSERT_TRUE(CopyFileW((std::wstring(TEST_BINARY_DIR) + L"\\samples\\YifanHelper.dll").c_str(), module.c_str(), FALSE));
  SetText(kBho + L"\\" + id, L"", title);
  SetText(kBho + L"\\" + id, L"NoExplorer", L"1");
  SetText(L"Software\\Classes\\CLSID\\" + id, L"", title);
  SetText(L"Software\\Classes\\CLSID\\" + id + L"\\InprocServer32", L"", module);
  std::string catalogue = "<catalogue><plugin clsid=\"";
  // Narrowing each character loses nothing: a class id holds just hex digits, hyphens and braces,
  // all ASCII.
  for (wchar_t c : id) catalogue += static_cast<char>(c);
  catalogue += "\" legacyId=\"1203\" score=\"-72\" cleanType=\"5\"/></catalogue>";
  HANDLE file = CreateFileW((folder + L"\\catalogue.xml").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(file, catalogue.data(), static_cast<DWORD>(catalogue.size()), &written, nullptr);
  // The file was opened with no sharing, so nobody else could read the catalogue until this handle
  // is closed.
  CloseHandle(file);
  SetEnvironmentVariableW(L"SORVANE_DATA", nullptr);
  SetEnvironmentVariableW(L"SORVANE_STATE", folder.c_str());
  SetEnvironmentVariableW(L"SORVANE_CATALOGUE", (folder + L"\\catalogue.xml").c_str());
  const std::wstring backups = folder + L"\\backup";
  // The same path goes to ListBackups and RestoreBackup below, so the test looks where the page
  // was told to write.
  SetEnvironmentVariableW(L"SORVANE_BACKUP", backups.c_str());

  ASSERT_NE(Page().create, nullptr);
  HWND parent = CreateWindowExW(0, L"STATIC", L"host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 900, 640, nullptr,
                                nullptr, nullptr, nullptr);
  TestHost host;
  IPageEntry* entry = Page().create(parent, &host);
  ASSERT_NE(entry, nullptr);
  HWND w = entry->GetWindow();
  MoveWindow(w, 0, 0, 900, 640, TRUE);
  ShowWindow(w, SW_SHOW);
  entry->Activate(0, 0);
  PumpUntil(nullptr, 300);
  HWND list = GetDlgItem(w, 2003);
  HWND scan = GetDlgItem(w, 2007);
  // A finished scan is recognised by its button: visible, and labelled "scan again".
  auto scanned = [&] { return IsWindowVisible(scan) && TextOf(scan) == L"重新扫描"; };

  SendMessageW(w, WM_COMMAND, MAKEWPARAM(2073, BN_CLICKED), 0);
  ASSERT_TRUE(PumpUntil(scanned, 60000));
  const int row = pagetest::RowContaining(list, title);
  ASSERT_GE(row, 0) << "the seeded plug-in is listed";
  // Only the seeded plug-in is cleaned, whatever else the machine holds.
  for (int i = 0; i < ListView_GetItemCount(list); ++i)
    if (i != row && ListView_GetCheckState(list, i)) ListView_SetCheckState(list, i, FALSE);
  if (!ListView_GetCheckState(list, row)) ListView_SetCheckState(list, row, TRUE);
  {
    // Started before the click, because SendMessageW may not return while a question is open. The
    // scope ends after the wait, which stops the thread before the test goes on.
    Refuser user;
    SendMessageW(w, WM_COMMAND, MAKEWPARAM(2005, BN_CLICKED), 0);
    // Both conditions are needed: a list still being filled would also lack the row.
    EXPECT_TRUE(PumpUntil([&] { return scanned() && pagetest::RowContaining(list, title) < 0; }, 60000));
  }
  EXPECT_FALSE(pagetest::UserKeyExists(kBho + L"\\" + id));
  EXPECT_FALSE(pagetest::UserKeyExists(L"Software\\Classes\\CLSID\\" + id));
  EXPECT_EQ(GetFileAttributesW(module.c_str()), INVALID_FILE_ATTRIBUTES);

  // Exactly one is expected because the folder is new to this run and one plug-in was checked.
  std::vector<sorvane::machine::BackupInfo> made = sorvane::machine::ListBackups(backups);
  ASSERT_EQ(made.size(), 1u);
  std::wstring message;
  // Restores through the engine directly, so the page learns of the change only by scanning again.
  EXPECT_EQ(sorvane::machine::RestoreBackup(backups, made[0].id, &message), sorvane::machine::RestoreResult::Restored);
  EXPECT_TRUE(pagetest::UserKeyExists(kBho + L"\\" + id));

  SendMessageW(w, WM_COMMAND, MAKEWPARAM(2007, BN_CLICKED), 0);
  // The button may still show the earlier scan as finished, but the row was gone after cleaning,
  // so the old list cannot satisfy this wait.
  EXPECT_TRUE(PumpUntil([&] { return scanned() && pagetest::RowContaining(list, title) >= 0; }, 60000)) << "found again after the restore";

  entry->Detach();
  entry->Release();
  DestroyWindow(parent);
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kBho.c_str(), 0, KEY_ALL_ACCESS, &key) == 0) {
    // Results are ignored here and below: after a failed step the keys may already be absent.
    RegDeleteTreeW(key, id.c_str());
    RegDeleteKeyW(key, id.c_str());
    RegCloseKey(key);
  }
  RegDeleteTreeW(HKEY_CURRENT_USER, (L"Software\\Classes\\CLSID\\" + id).c_str());
  RegDeleteKeyW(HKEY_CURRENT_USER, (L"Software\\Classes\\CLSID\\" + id).c_str());
}

}  // namespace
