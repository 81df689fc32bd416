/*
 * Works out where modules lie on disk, by text alone apart from ModuleFilePath's query. JoinPath
 * sets aside the root that RootLength measures, then rebuilds the rest component by component. The
 * folder functions cut or join what ModuleFilePath reports, so its failure reaches them as an
 * empty string.
 */
#include <vector>

#include "framework/ModuleState.h"
#include "services/SuiteServices.h"

namespace services {
namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Length of the part of a path that ".." never removes: "C:", "\\server\share", "\\?\C:" and the
// like; 0 for a relative path.
size_t RootLength(const std::wstring& p) {
  if (p.size() >= 2 && IsSeparator(p[0]) && IsSeparator(p[1])) {
    if (p.size() >= 4 && (p[2] == L'?' || p[2] == L'.') && IsSeparator(p[3])) {
      size_t rest = 4;
      // In "\\?\C:\x" rest is 4 and p[5] is the colon, so the root is 6 characters long.
      if (p.size() >= rest + 2 && p[rest + 1] == L':') return rest + 2;
      return rest;
    }
    // \\server\share
    size_t n = 2, parts = 0;
    // For "\\srv\share\x" the first pass stops at 5 and steps over the separator; the second stops
    // at 11, the length of "\\srv\share".
    while (n < p.size() && parts < 2) {
      while (n < p.size() && !IsSeparator(p[n])) ++n;
      ++parts;
      if (parts < 2 && n < p.size()) ++n;
    }
    return n;
  }
  if (p.size() >= 2 && p[1] == L':') return 2;
  return 0;
}

}  // namespace

std::wstring JoinPath(const std::wstring& folder, const std::wstring& relative) {
  std::wstring joined = folder;
  if (!joined.empty() && !IsSeparator(joined.back()) && !relative.empty()) joined += L'\\';
  joined += relative;

  size_t rootLength = RootLength(joined);
  std::wstring root = joined.substr(0, rootLength);
  for (wchar_t& c : root)
    if (c == L'/') c = L'\\';
  // Tells "C:\x" from "C:x", which is relative to the drive's current folder and must not gain a
  // backslash.
  bool absolute = rootLength < joined.size() && IsSeparator(joined[rootLength]);

  std::vector<std::wstring> parts;
  size_t i = rootLength;
  while (i < joined.size()) {
    while (i < joined.size() && IsSeparator(joined[i])) ++i;
    size_t start = i;
    while (i < joined.size() && !IsSeparator(joined[i])) ++i;
    std::wstring part = joined.substr(start, i - start);
    if (part.empty() || part == L".") continue;
    // Only a path with neither root nor leading separator can keep a "..": "a\..\..\b" becomes
    // "..\b", while "C:\..\b" becomes "C:\b".
    if (part == L"..") {
      if (!parts.empty() && parts.back() != L"..") {
        parts.pop_back();
        continue;
      }
      if (absolute || !root.empty()) continue;  // nothing above the root
    }
    parts.push_back(std::move(part));
  }

  std::wstring out = root;
  if (absolute || (!root.empty() && root.size() > 2 && root.back() != L':')) {
    if (out.empty() || out.back() != L'\\') out += L'\\';
  }
  for (size_t k = 0; k < parts.size(); ++k) {
    if (k > 0) out += L'\\';
    out += parts[k];
  }
  return out;
}

std::wstring ParentOf(const std::wstring& path) {
  size_t cut = path.find_last_of(L"\\/");
  if (cut == std::wstring::npos) return {};
  return path.substr(0, cut);
}

std::wstring ModuleFilePath(HMODULE module) {
  std::wstring buffer(1024, L'\0');
  for (;;) {
    DWORD n = ::GetModuleFileNameW(module, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    // A path that was cut is reported with n equal to the buffer's size, so the buffer doubles
    // from 1024 up to 32768 before giving up.
    if (n < buffer.size()) {
      buffer.resize(n);
      return buffer;
    }
    if (buffer.size() >= 32768) return {};
    buffer.resize(buffer.size() * 2);
  }
}

std::wstring ModuleFolder() { return ParentOf(ModuleFilePath(fw::ThisModuleInstance())); }

// JoinPath also drops the trailing backslash here: "C:\S\Page" gives "C:\S".
std::wstring SuiteFolder() { return JoinPath(ModuleFolder(), L"..\\"); }

std::wstring HostExecutablePath() { return ModuleFilePath(nullptr); }

std::wstring HostFolder() { return ParentOf(HostExecutablePath()); }

}  // namespace services
