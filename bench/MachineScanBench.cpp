// Prints the machine scan's figures, one line each "name: value unit":
//   engine_scan_ms, bare_reads_ms, engine_scan_ratio  a walk of the browser-helper-object type of
//       Sorvane.dll over 1,000 seeded plug-ins (each with its class and a module with a version
//       resource), beside the bare sequence of registry and version-resource reads that yields the
//       same data; run in pairs, the ratio is the median of the pairs' ratios
// Usage: machine_bench.exe <suite folder> <sample module>
// The seeded keys are under HKCU and are removed again at the end.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchClock.h"
#include "contracts/Sorvane.h"

using bench::Median;
using bench::NowMs;

namespace {

constexpr int kPlugins = 1000;
constexpr int kRuns = 9;
const wchar_t kBho[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Browser Helper Objects";
const wchar_t kSeedMark[] = L"{B0B0";  // class ids of the seeded plug-ins start so

std::wstring ClassId(int i) {
  wchar_t text[64];
  swprintf(text, 64, L"%ls%04X-0000-4000-8000-%012X}", kSeedMark, 0, i);
  return text;
}

void SetText(const std::wstring& path, const wchar_t* name, const std::wstring& text) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != 0) return;
  RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                 static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
}

void Seed(const std::wstring& module) {
  for (int i = 0; i < kPlugins; ++i) {
    std::wstring id = ClassId(i);
    SetText(std::wstring(kBho) + L"\\" + id, L"", L"助手 " + std::to_wstring(i));
    SetText(L"Software\\Classes\\CLSID\\" + id, L"", L"类 " + std::to_wstring(i));
    SetText(L"Software\\Classes\\CLSID\\" + id + L"\\InprocServer32", L"", module);
  }
}

void Unseed() {
  for (int i = 0; i < kPlugins; ++i) {
    std::wstring id = ClassId(i);
    RegDeleteTreeW(HKEY_CURRENT_USER, (std::wstring(kBho) + L"\\" + id).c_str());
    RegDeleteTreeW(HKEY_CURRENT_USER, (L"Software\\Classes\\CLSID\\" + id).c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, (std::wstring(kBho) + L"\\" + id).c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, (L"Software\\Classes\\CLSID\\" + id).c_str());
  }
}

std::wstring ReadDefault(HKEY root, const std::wstring& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != 0) return {};
  wchar_t text[1024] = {};
  DWORD size = sizeof(text) - sizeof(wchar_t);
  RegQueryValueExW(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size);
  RegCloseKey(key);
  return text;
}

std::wstring VersionText(const std::vector<BYTE>& block, const wchar_t* name) {
  wchar_t* value = nullptr;
  UINT length = 0;
  std::wstring query = std::wstring(L"\\StringFileInfo\\080404b0\\") + name;
  return VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void**>(&value), &length) && value ? value : L"";
}

// What a scan of the type reports, read by hand: names, classes, servers and version texts.
size_t BareReads() {
  size_t characters = 0;
  int versions = 0;
  HKEY list = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kBho, 0, KEY_READ, &list) != 0) return 0;
  wchar_t name[256];
  for (DWORD i = 0;; ++i) {
    DWORD length = 256;
    if (RegEnumKeyExW(list, i, name, &length, nullptr, nullptr, nullptr, nullptr) != 0) break;
    std::wstring id = name;
    std::wstring title = ReadDefault(HKEY_CURRENT_USER, std::wstring(kBho) + L"\\" + id);
    // Wine's classes root does not show the user's classes: read them where they were registered.
    std::wstring className = ReadDefault(HKEY_CURRENT_USER, L"Software\\Classes\\CLSID\\" + id);
    std::wstring server = ReadDefault(HKEY_CURRENT_USER, L"Software\\Classes\\CLSID\\" + id + L"\\InprocServer32");
    DWORD ignored = 0, size = GetFileVersionInfoSizeW(server.c_str(), &ignored);
    std::vector<BYTE> block(size ? size : 1);
    std::wstring company, description;
    if (size && GetFileVersionInfoW(server.c_str(), 0, size, block.data())) {
      company = VersionText(block, L"CompanyName");
      description = VersionText(block, L"FileDescription");
      versions += company.empty() ? 0 : 1;
    }
    characters += title.size() + className.size() + server.size() + company.size() + description.size();
  }
  RegCloseKey(list);
  if (versions < kPlugins) fwprintf(stderr, L"the bare reads found %d version resources\n", versions);
  return characters;
}

int EngineScan(IAntiPluginControl* control, int type) {
  IAntiPluginType* object = nullptr;
  if (control->GetType(type, &object) != 0) return 0;
  object->Enumerate(nullptr, nullptr);
  int count = object->EntryCount();
  object->Release();
  return count;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    fwprintf(stderr, L"usage: machine_bench <suite folder> <sample module>\n");
    return 2;
  }
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  std::wstring state = std::wstring(temp) + L"machine-bench-" + std::to_wstring(GetCurrentProcessId());
  CreateDirectoryW(state.c_str(), nullptr);
  SetEnvironmentVariableW(L"SORVANE_STATE", state.c_str());
  SetEnvironmentVariableW(L"SORVANE_DATA", nullptr);
  Seed(argv[2]);

  HMODULE engine = LoadLibraryW((std::wstring(argv[1]) + L"\\Sorvane.dll").c_str());
  auto create = engine ? reinterpret_cast<IAntiPluginControl*(__stdcall*)()>(
                             reinterpret_cast<void*>(GetProcAddress(engine, "AntiWare_CreatePluginControl")))
                       : nullptr;
  if (!create) {
    Unseed();
    fwprintf(stderr, L"no engine\n");
    return 1;
  }
  IAntiPluginControl* control = create();
  control->Initialise();
  int bhoType = -1;
  for (int i = 0; i < control->TypeCount(); ++i) {
    IAntiPluginType* type = nullptr;
    wchar_t name[64] = {};
    if (control->GetType(i, &type) == 0) {
      type->GetProperty(L"PluginTypeName", name, 64);
      type->Release();
    }
    if (std::wstring(name) == L"浏览器辅助对象") bhoType = i;
  }

  EngineScan(control, bhoType);  // warm the registry and file caches for both sides alike
  BareReads();
  std::vector<double> scans, bares, ratios;
  int found = 0;
  for (int run = 0; run < kRuns; ++run) {
    double start = NowMs();
    found = EngineScan(control, bhoType);
    double scan = NowMs() - start;
    start = NowMs();
    BareReads();
    double bare = NowMs() - start;
    scans.push_back(scan);
    bares.push_back(bare);
    ratios.push_back(scan / bare);
  }
  control->Release();
  FreeLibrary(engine);
  Unseed();
  if (found < kPlugins) fwprintf(stderr, L"the scan found %d of %d seeded plug-ins\n", found, kPlugins);
  printf("engine_scan_ms: %.1f ms\n", Median(scans));
  printf("bare_reads_ms: %.1f ms\n", Median(bares));
  printf("engine_scan_ratio: %.2f\n", Median(ratios));
  return 0;
}
