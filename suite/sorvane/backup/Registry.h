#pragma once
// The live registry as the backup sees it: keys read with their whole subtree and written back, one
// value at a time, always through the view a footprint names.
#include <windows.h>

#include <string>
#include <vector>

namespace sorvane::machine {

// Owner of an open registry key.
class OwnedKey {
 public:
  OwnedKey() = default;
  ~OwnedKey() {
    if (h_) RegCloseKey(h_);
  }
  OwnedKey(const OwnedKey&) = delete;
  OwnedKey& operator=(const OwnedKey&) = delete;
  HKEY* put() { return &h_; }
  HKEY get() const { return h_; }

 private:
  HKEY h_ = nullptr;
};

struct RegValueData {
  std::wstring name;  // empty: the key's default value
  DWORD type = REG_NONE;
  std::string data;   // exact bytes
};

// One key as .reg text holds it: its full path ("HKEY_CURRENT_USER\Software\...") and its values.
struct RegSection {
  std::wstring path;
  std::vector<RegValueData> values;
};

bool SameValue(const RegValueData& a, const RegValueData& b);
bool SameSections(const std::vector<RegSection>& a, const std::vector<RegSection>& b);

std::wstring RootName(HKEY root);  // empty for a root the backup does not handle
// Splits a full path into its root and the path below it; false for an unknown root.
bool SplitRootPath(const std::wstring& full, HKEY* root, std::wstring* path);

// A key and every key below it, parents before children (ERROR_FILE_NOT_FOUND when it is absent).
LONG ReadKeyTree(HKEY root, REGSAM view, const std::wstring& path, std::vector<RegSection>* out);
LONG ReadValue(HKEY root, REGSAM view, const std::wstring& keyPath, const std::wstring& name, RegValueData* out);

// Creates the section's key when needed and sets each of its values.
LONG WriteSection(REGSAM view, const RegSection& section);
// Stores exactly the value's bytes, also for a string without its terminator.
LONG SetValueExactly(HKEY key, const RegValueData& v);
// Each removal answers ERROR_SUCCESS when the thing is gone, also when it was gone before.
LONG DeleteKeyTree(HKEY root, REGSAM view, const std::wstring& path);
LONG DeleteValue(HKEY root, REGSAM view, const std::wstring& keyPath, const std::wstring& name);

// The live data holds every key and value of the sections (more may have come since).
bool SectionsInPlace(REGSAM view, const std::vector<RegSection>& sections);

// Registry paths and file names compare without regard to case.
std::wstring Lower(std::wstring s);
// `path` is the key `key` itself or lies below it.
bool Within(const std::wstring& path, const std::wstring& key);

}  // namespace sorvane::machine
