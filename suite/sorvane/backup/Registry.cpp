/*
 * Turns live registry keys into flat lists of sections and back, and deletes or checks them.
 * Reading walks down from a root, carrying both the path to open and the full path that names the
 * section; writing and checking split that full path again through the same root table. Reads,
 * writes and deletes return the Windows error code and stop at the first failure. Each open handle
 * sits in a local OwnedKey, so early returns close it.
 */
#include "suite/sorvane/backup/Registry.h"

#include <cwctype>
#include <utility>

namespace sorvane::machine {
namespace {

struct RootEntry {
  HKEY root;
  const wchar_t* name;
};
// Used in both directions, handle to name and name to handle. A root absent from this table makes
// ReadKeyTree and WriteSection answer ERROR_INVALID_PARAMETER.
const RootEntry kRoots[] = {{HKEY_LOCAL_MACHINE, L"HKEY_LOCAL_MACHINE"},
                            {HKEY_CURRENT_USER, L"HKEY_CURRENT_USER"},
                            {HKEY_CLASSES_ROOT, L"HKEY_CLASSES_ROOT"},
                            {HKEY_USERS, L"HKEY_USERS"},
                            {HKEY_CURRENT_CONFIG, L"HKEY_CURRENT_CONFIG"}};

bool EqualNoCase(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::towlower(a[i]) != std::towlower(b[i])) return false;
  return true;
}

LONG ReadValues(HKEY key, std::vector<RegValueData>* out) {
  DWORD count = 0, maxName = 0, maxData = 0;
  LONG rc = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, &maxName, &maxData,
                             nullptr, nullptr);
  if (rc != ERROR_SUCCESS) return rc;
  for (DWORD i = 0; i < count; ++i) {
    // The reported maximum leaves out the terminating NUL, so a longest name of 7 characters needs
    // a buffer of 8. The data maximum is in bytes and needs no such extra.
    std::wstring name(maxName + 1, L'\0');
    std::string data(maxData, '\0');
    DWORD nameLength = maxName + 1, dataLength = maxData, type = 0;
    rc = RegEnumValueW(key, i, name.data(), &nameLength, nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                       &dataLength);
    // The sizes were taken before the loop. A value that has since outgrown them, or a list that
    // has become shorter, ends the read with an error instead of giving partial data.
    if (rc != ERROR_SUCCESS) return rc;
    name.resize(nameLength);
    data.resize(dataLength);
    out->push_back({std::move(name), type, std::move(data)});
  }
  return ERROR_SUCCESS;
}

// Collects all names before the caller acts on them. Deleting while enumerating by index would
// skip keys: once A is removed from A, B, C, index 1 is C and B is missed.
LONG SubkeyNames(HKEY key, std::vector<std::wstring>* names) {
  DWORD count = 0, maxName = 0;
  LONG rc = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &count, &maxName, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr);
  if (rc != ERROR_SUCCESS) return rc;
  for (DWORD i = 0; i < count; ++i) {
    std::wstring name(maxName + 1, L'\0');
    DWORD length = maxName + 1;
    rc = RegEnumKeyExW(key, i, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
    if (rc != ERROR_SUCCESS) return rc;
    name.resize(length);
    names->push_back(std::move(name));
  }
  return ERROR_SUCCESS;
}

// Appends the key first and then its children, depth first, so parents precede what lies below
// them. Each child is opened from the root with the view flag, not relative to its parent's
// handle. After a failure `out` keeps the sections read so far, which is why ReadKeyTree passes a
// local list.
LONG ReadTree(HKEY root, REGSAM view, const std::wstring& path, const std::wstring& fullPath,
              std::vector<RegSection>* out) {
  OwnedKey key;
  LONG rc = RegOpenKeyExW(root, path.c_str(), 0, KEY_READ | view, key.put());
  if (rc != ERROR_SUCCESS) return rc;
  RegSection section{fullPath, {}};
  if ((rc = ReadValues(key.get(), &section.values)) != ERROR_SUCCESS) return rc;
  out->push_back(std::move(section));
  std::vector<std::wstring> children;
  if ((rc = SubkeyNames(key.get(), &children)) != ERROR_SUCCESS) return rc;
  for (const auto& child : children) {
    rc = ReadTree(root, view, path + L"\\" + child, fullPath + L"\\" + child, out);
    if (rc != ERROR_SUCCESS) return rc;
  }
  return ERROR_SUCCESS;
}

bool IsGone(LONG rc) { return rc == ERROR_FILE_NOT_FOUND || rc == ERROR_PATH_NOT_FOUND; }

}  // namespace

// Only the name ignores case. Type and bytes must match exactly, so the string "ab" stored with
// its terminator (6 bytes) differs from the same text without it (4 bytes).
bool SameValue(const RegValueData& a, const RegValueData& b) {
  return EqualNoCase(a.name, b.name) && a.type == b.type && a.data == b.data;
}

// Compares by position and with exact case for paths and value names, so the same keys listed in
// another order count as different.
bool SameSections(const std::vector<RegSection>& a, const std::vector<RegSection>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].path != b[i].path || a[i].values.size() != b[i].values.size()) return false;
    for (size_t j = 0; j < a[i].values.size(); ++j)
      if (a[i].values[j].name != b[i].values[j].name || !SameValue(a[i].values[j], b[i].values[j])) return false;
  }
  return true;
}

std::wstring RootName(HKEY root) {
  for (const auto& r : kRoots)
    if (r.root == root) return r.name;
  return {};
}

// "HKEY_USERS\A\B" has its first backslash at index 10 and gives HKEY_USERS and "A\B". A bare root
// name succeeds with an empty path, so callers that must not act on a root itself test for that.
bool SplitRootPath(const std::wstring& full, HKEY* root, std::wstring* path) {
  size_t slash = full.find(L'\\');
  std::wstring rootName = full.substr(0, slash);
  for (const auto& r : kRoots) {
    if (!EqualNoCase(rootName, r.name)) continue;
    *root = r.root;
    *path = slash == std::wstring::npos ? std::wstring() : full.substr(slash + 1);
    return true;
  }
  return false;
}

LONG ReadKeyTree(HKEY root, REGSAM view, const std::wstring& path, std::vector<RegSection>* out) {
  std::wstring rootName = RootName(root);
  if (rootName.empty() || path.empty()) return ERROR_INVALID_PARAMETER;
  std::vector<RegSection> sections;
  LONG rc = ReadTree(root, view, path, rootName + L"\\" + path, &sections);
  // The caller's list is replaced only after the whole tree was read.
  if (rc == ERROR_SUCCESS) *out = std::move(sections);
  return rc;
}

LONG ReadValue(HKEY root, REGSAM view, const std::wstring& keyPath, const std::wstring& name, RegValueData* out) {
  OwnedKey key;
  LONG rc = RegOpenKeyExW(root, keyPath.c_str(), 0, KEY_QUERY_VALUE | view, key.put());
  if (rc != ERROR_SUCCESS) return rc;
  DWORD type = 0, size = 0;
  // Without a buffer this call only reports type and size. The second call fetches the data, and
  // fails if the value has grown in between.
  rc = RegQueryValueExW(key.get(), name.c_str(), nullptr, &type, nullptr, &size);
  if (rc != ERROR_SUCCESS) return rc;
  std::string data(size, '\0');
  rc = RegQueryValueExW(key.get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
  if (rc != ERROR_SUCCESS) return rc;
  data.resize(size);
  *out = {name, type, std::move(data)};
  return ERROR_SUCCESS;
}

// The system adds a terminator to a string value whose data is not terminated when the character just
// past the data happens to be NUL, so what follows the data decides what is stored. A guard that is not
// NUL keeps the stored bytes exactly the given ones.
LONG SetValueExactly(HKEY key, const RegValueData& v) {
  std::string guarded = v.data;
  if (v.type == REG_SZ || v.type == REG_EXPAND_SZ || v.type == REG_MULTI_SZ) guarded.append(3, '\xff');
  // The length passed leaves out the guard: 4 bytes of string data make a 7-byte buffer, but 4
  // bytes are stored.
  return RegSetValueExW(key, v.name.c_str(), 0, v.type, reinterpret_cast<const BYTE*>(guarded.data()),
                        static_cast<DWORD>(v.data.size()));
}

// Merges into an existing key: values the section does not name stay as they are. A section
// without values still creates its key, and a failure leaves the values set before it in place.
LONG WriteSection(REGSAM view, const RegSection& section) {
  HKEY root = nullptr;
  std::wstring path;
  if (!SplitRootPath(section.path, &root, &path) || path.empty()) return ERROR_INVALID_PARAMETER;
  OwnedKey key;
  LONG rc = RegCreateKeyExW(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE | view, nullptr,
                            key.put(), nullptr);
  if (rc != ERROR_SUCCESS) return rc;
  for (const auto& v : section.values)
    if ((rc = SetValueExactly(key.get(), v)) != ERROR_SUCCESS) return rc;
  return ERROR_SUCCESS;
}

// Children first, each through the same view: a relative open below a key of one view may otherwise be
// redirected into the other.
LONG DeleteKeyTree(HKEY root, REGSAM view, const std::wstring& path) {
  LONG rc = ERROR_SUCCESS;
  {
    // This block closes the handle before the key is deleted, because Windows keeps a deleted key
    // until its last handle is closed.
    OwnedKey key;
    rc = RegOpenKeyExW(root, path.c_str(), 0, KEY_READ | view, key.put());
    if (IsGone(rc)) return ERROR_SUCCESS;
    if (rc != ERROR_SUCCESS) return rc;
    std::vector<std::wstring> children;
    if ((rc = SubkeyNames(key.get(), &children)) != ERROR_SUCCESS) return rc;
    for (const auto& child : children)
      if ((rc = DeleteKeyTree(root, view, path + L"\\" + child)) != ERROR_SUCCESS) return rc;
  }
  // Works only on a key without subkeys, so a child added since the enumeration makes the call
  // fail.
  rc = RegDeleteKeyExW(root, path.c_str(), view, 0);
  return IsGone(rc) ? ERROR_SUCCESS : rc;
}

LONG DeleteValue(HKEY root, REGSAM view, const std::wstring& keyPath, const std::wstring& name) {
  OwnedKey key;
  LONG rc = RegOpenKeyExW(root, keyPath.c_str(), 0, KEY_SET_VALUE | view, key.put());
  if (IsGone(rc)) return ERROR_SUCCESS;
  if (rc != ERROR_SUCCESS) return rc;
  rc = RegDeleteValueW(key.get(), name.c_str());
  return IsGone(rc) ? ERROR_SUCCESS : rc;
}

bool SectionsInPlace(REGSAM view, const std::vector<RegSection>& sections) {
  for (const auto& section : sections) {
    HKEY root = nullptr;
    std::wstring path;
    if (!SplitRootPath(section.path, &root, &path)) return false;
    OwnedKey key;
    // Opened even when the section has no values, so that an empty key must exist too.
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_QUERY_VALUE | view, key.put()) != ERROR_SUCCESS) return false;
    for (const auto& v : section.values) {
      RegValueData live;
      if (ReadValue(root, view, path, v.name, &live) != ERROR_SUCCESS || !SameValue(live, v)) return false;
    }
  }
  return true;
}

std::wstring Lower(std::wstring s) {
  for (auto& c : s) c = static_cast<wchar_t>(std::towlower(c));
  return s;
}

// The character after the prefix must be a backslash: "HKEY_USERS\AB" starts with "HKEY_USERS\A"
// but is not within it, while "HKEY_USERS\A\B" is.
bool Within(const std::wstring& path, const std::wstring& key) {
  std::wstring p = Lower(path), k = Lower(key);
  return p == k || (p.size() > k.size() && p.compare(0, k.size(), k) == 0 && p[k.size()] == L'\\');
}

}  // namespace sorvane::machine
