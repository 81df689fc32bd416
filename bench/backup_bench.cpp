// Figures of the engine's undoable clean and of the restore: plug-ins of a typical size (a key with
// a small subtree, a shared value, two files) seeded under a test key and a temporary folder, each
// cleaned through its own backup and then restored.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchClock.h"
#include "suite/sorvane/backup/Files.h"
#include "suite/sorvane/backup/Registry.h"
#include "suite/sorvane/machine/Backup.h"

using namespace sorvane::machine;

namespace {

constexpr int kPlugins = 40;

// The bytes of a REG_SZ value with its terminating null: L"p" gives (1 + 1) * 2 = 4 bytes.
std::string Wide(const std::wstring& s) {
  return std::string(reinterpret_cast<const char*>(s.c_str()), (s.size() + 1) * sizeof(wchar_t));
}

// Writes one plug-in's keys, values and files, and returns a footprint naming the same things, so
// the two must change together. The number n keeps plug-ins apart under the common key and folder.
Footprint Seed(const std::wstring& key, const std::wstring& folder, int n) {
  std::wstring own = key + L"\\Plugin" + std::to_wstring(n);
  std::wstring full = L"HKEY_CURRENT_USER\\" + own;
  // Four bytes of 1 make the DWORD 0x01010101.
  WriteSection(0, {full, {{L"", REG_SZ, Wide(L"{plug-in}")}, {L"Flags", REG_DWORD, std::string(4, '\1')}}});
  WriteSection(0, {full + L"\\InprocServer32", {{L"", REG_SZ, Wide(folder + L"\\p.dll")}}});
  WriteSection(0, {full + L"\\Implemented Categories\\{00021493-0000-0000-C000-000000000046}", {}});
  WriteSection(0, {L"HKEY_CURRENT_USER\\" + key + L"\\Run", {{L"p" + std::to_wstring(n), REG_SZ, Wide(L"C:\\p.exe")}}});
  Footprint f;
  f.id = L"bench-" + std::to_wstring(n);
  f.title = L"bench";
  f.keys = {{{HKEY_CURRENT_USER, 0, own}}};
  // All plug-ins share the Run key, so the footprint names just this plug-in's value; listing the
  // key itself would take in the others' values.
  f.values = {{{HKEY_CURRENT_USER, 0, key + L"\\Run"}, L"p" + std::to_wstring(n)}};
  for (const wchar_t* name : {L"a.dll", L"b.dat"}) {
    std::wstring path = folder + L"\\" + std::to_wstring(n) + name;
    FileData data;
    data.path = path;
    // 64 KB filled with the plug-in's number, which fits a char as n stays below 40.
    data.bytes.assign(64 * 1024, static_cast<char>(n));
    GetSystemTimeAsFileTime(&data.written);
    data.created = data.accessed = data.written;
    WriteFileData(data);
    f.files.push_back({path, false});
  }
  return f;
}

}  // namespace

int wmain() {
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  // The process id in the key and the folder keeps runs at the same time apart.
  std::wstring tag = std::to_wstring(GetCurrentProcessId());
  std::wstring key = L"Software\\BrambixTest\\SorvaneBackupBench\\" + tag;
  std::wstring folder = std::wstring(temp) + L"sorvane-bench-" + tag;
  std::wstring backups = folder + L"\\backups";
  CreateFolders(folder);
  std::vector<Footprint> plugins;
  // Everything is seeded before the first clean, so no seeding falls into a timed span.
  for (int n = 0; n < kPlugins; ++n) plugins.push_back(Seed(key, folder, n));
  std::vector<double> clean, restore;
  std::vector<std::wstring> ids;
  for (const auto& p : plugins) {
    double start = bench::NowMs();
    CleanOutcome outcome = CleanWithBackup(p, backups);
    clean.push_back(bench::NowMs() - start);
    if (!outcome.cleaned) {
      std::printf("clean failed: %s\n", std::string(outcome.error.begin(), outcome.error.end()).c_str());
      return 1;
    }
    // The restores below find their backups by these ids, in the order of the cleans.
    ids.push_back(outcome.backupId);
  }
  for (const auto& id : ids) {
    double start = bench::NowMs();
    RestoreResult result = RestoreBackup(backups, id, nullptr);
    restore.push_back(bench::NowMs() - start);
    if (result != RestoreResult::Restored) {
      std::printf("restore failed\n");
      return 1;
    }
  }
  // With 40 times, Median takes the sorted element 20, the upper of the middle two.
  std::printf("engine_clean_ms_per_plugin: %.2f ms\n", bench::Median(clean));
  std::printf("engine_restore_ms_per_plugin: %.2f ms\n", bench::Median(restore));
  // The restores are meant to put the keys back, so the run's whole test key is removed last.
  DeleteKeyTree(HKEY_CURRENT_USER, 0, key);
  return 0;
}
