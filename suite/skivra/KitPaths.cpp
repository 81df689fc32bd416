/*
 * Finds the folder of the kit's own module and builds full paths from it. The module handle is set
 * at load time or looked up at first need, and the folder functions start from it. Relative
 * picture paths are joined to the configuration folder and then normalised.
 */
#include "suite/skivra/KitPaths.h"

#include <shlwapi.h>

#include <vector>

namespace skivra {
namespace {

HMODULE g_module = nullptr;

std::wstring ModuleFolder(HMODULE module) {
  std::vector<wchar_t> buffer(MAX_PATH);
  // A result equal to the buffer's size means the name was cut, so the buffer doubles, from 260 to
  // 520 and on, until the name fits.
  while (true) {
    DWORD n = GetModuleFileNameW(module, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    if (n < buffer.size()) break;
    buffer.resize(buffer.size() * 2);
  }
  std::wstring path(buffer.data());
  size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

}  // namespace

void SetKitModule(HMODULE module) { g_module = module; }

HMODULE KitModule() {
  if (!g_module) {
    // Finds the module by the address of a function inside it. The reference count stays
    // unchanged, so there is nothing to release.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&SetKitModule), &g_module);
  }
  return g_module;
}

std::wstring KitFolder() { return ModuleFolder(KitModule()); }

std::wstring ConfigFolder() { return KitFolder() + L"\\lang\\config"; }

bool IsRelative(const std::wstring& path) { return PathIsRelativeW(path.c_str()) != FALSE; }

std::wstring FullPath(const std::wstring& base, const std::wstring& path) {
  std::wstring joined = IsRelative(path) ? base + L"\\" + path : path;
  // The first call returns the size with the terminator, the second the length without it, hence
  // the second resize. With base C:\A\B, the path ..\p.png gives C:\A\p.png.
  DWORD n = GetFullPathNameW(joined.c_str(), 0, nullptr, nullptr);
  if (n == 0) return joined;
  std::wstring full(n, L'\0');
  n = GetFullPathNameW(joined.c_str(), n, full.data(), nullptr);
  full.resize(n);
  return full;
}

std::wstring ResolveConfigPath(const wchar_t* path) {
  // An empty path stays empty; joined, it would name the configuration folder itself.
  if (!path || !*path) return {};
  std::wstring p(path);
  return IsRelative(p) ? FullPath(ConfigFolder(), p) : p;
}

}  // namespace skivra
