/*
 * Opens keys through a chosen view, lists their subkeys and values, and reads values as text. Open
 * and OpenBelow return an owning Key, and the other functions copy what they read, so no result
 * depends on a key staying open. ReadText and ReadString both fetch raw bytes through QueryRaw and
 * differ in the types they accept. Failure shows as an empty Key, a list that is empty or cut
 * short, or false.
 */
#include "suite/sorvane/machine/Registry.h"

#include <cstring>

namespace sorvane::machine {
namespace {

// Calls the query until the buffer is big enough: a value may grow between two calls.
bool QueryRaw(HKEY key, const std::wstring& name, DWORD* type, std::vector<BYTE>* data) {
  DWORD size = 0;
  LONG status = RegQueryValueExW(key, name.c_str(), nullptr, type, nullptr, &size);
  for (int attempt = 0; attempt < 4; ++attempt) {
    if (status != ERROR_SUCCESS && status != ERROR_MORE_DATA) return false;
    // The buffer is zeroed and has room for one more character than the query is told about. The
    // resize below cuts it to the bytes stored, so a reader of the data cannot count on a
    // terminator.
    data->assign(size + sizeof(wchar_t), 0);
    DWORD got = size;
    status = RegQueryValueExW(key, name.c_str(), nullptr, type, data->data(), &got);
    if (status == ERROR_SUCCESS) {
      data->resize(got);
      return true;
    }
    // Normally the failed call reports the size it needs. If that is no larger than what was
    // offered, the size grows anyway, for example from 100 to 264, so that the next attempt
    // differs.
    size = got > size ? got : size * 2 + 64;
  }
  return false;
}

std::wstring StringOf(const std::vector<BYTE>& data) {
  const wchar_t* text = reinterpret_cast<const wchar_t*>(data.data());
  // An odd last byte is dropped: 5 bytes hold 2 characters. The count bounds the scan when the
  // data has no terminator.
  size_t count = data.size() / sizeof(wchar_t);
  size_t length = 0;
  while (length < count && text[length]) ++length;
  return std::wstring(text, length);
}

std::wstring HexOf(const std::vector<BYTE>& data) {
  static const wchar_t kDigits[] = L"0123456789abcdef";
  std::wstring text;
  // The bytes 0x01 and 0xAF become "01,af"; no data gives an empty text.
  for (size_t i = 0; i < data.size(); ++i) {
    if (i) text += L',';
    text += kDigits[data[i] >> 4];
    text += kDigits[data[i] & 15];
  }
  return text;
}

bool IsString(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

std::vector<std::wstring> Names(HKEY key, bool values) {
  std::vector<std::wstring> names;
  if (!key) return names;
  DWORD longest = 0;
  LONG status = values ? RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &longest,
                                          nullptr, nullptr, nullptr)
                       : RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, &longest, nullptr, nullptr, nullptr,
                                          nullptr, nullptr, nullptr);
  if (status != ERROR_SUCCESS) return names;
  // The measured length leaves out the terminator, which the enumeration calls need room for.
  std::vector<wchar_t> name(longest + 2);
  for (DWORD index = 0;; ++index) {
    DWORD length = static_cast<DWORD>(name.size());
    status = values ? RegEnumValueW(key, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr)
                    : RegEnumKeyExW(key, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_MORE_DATA) {
      // A name added since the key was measured: measure again and retry this index.
      name.resize(name.size() * 2 + 256);
      if (name.size() > 65536) break;
      // At index 0 this wraps to the largest DWORD, and the loop's increment brings it back to 0,
      // so the same entry is asked for again.
      --index;
      continue;
    }
    if (status != ERROR_SUCCESS) break;
    names.emplace_back(name.data(), length);
  }
  return names;
}

}  // namespace

Key Open(const RegistryPlace& place) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(place.root, place.path.c_str(), 0, KEY_READ | place.view, &key) != ERROR_SUCCESS) return Key();
  return Key(key);
}

Key OpenBelow(const Key& parent, const std::wstring& name, REGSAM view) {
  HKEY key = nullptr;
  // An empty parent gives an empty Key, and the readers return false for that, so callers can nest
  // these calls without a check in between.
  if (!parent || RegOpenKeyExW(parent.get(), name.c_str(), 0, KEY_READ | view, &key) != ERROR_SUCCESS) return Key();
  return Key(key);
}

bool Exists(const RegistryPlace& place) { return static_cast<bool>(Open(place)); }

std::vector<std::wstring> SubkeyNames(const Key& key) { return Names(key.get(), false); }
std::vector<std::wstring> ValueNames(const Key& key) { return Names(key.get(), true); }

bool ReadText(const Key& key, const std::wstring& name, std::wstring* text) {
  DWORD type = 0;
  std::vector<BYTE> data;
  // On failure the text is left untouched, which lets a caller keep an earlier value or default.
  if (!key || !QueryRaw(key.get(), name, &type, &data)) return false;
  // A number with too few bytes falls through to hexadecimal: a REG_DWORD holding just 01 00 reads
  // as "01,00".
  if (IsString(type)) {
    *text = StringOf(data);
  } else if (type == REG_DWORD && data.size() >= 4) {
    DWORD value = 0;
    memcpy(&value, data.data(), 4);
    *text = std::to_wstring(value);
  } else if (type == REG_QWORD && data.size() >= 8) {
    unsigned long long value = 0;
    memcpy(&value, data.data(), 8);
    *text = std::to_wstring(value);
  } else {
    *text = HexOf(data);
  }
  return true;
}

bool ReadString(const Key& key, const std::wstring& name, std::wstring* text) {
  DWORD type = 0;
  std::vector<BYTE> data;
  // Other types are refused rather than converted, so a number is never followed as if it were a
  // key name or class id.
  if (!key || !QueryRaw(key.get(), name, &type, &data) || !IsString(type)) return false;
  *text = StringOf(data);
  return true;
}

std::wstring HiveName(HKEY root) {
  if (root == HKEY_LOCAL_MACHINE) return L"HKLM";
  if (root == HKEY_CURRENT_USER) return L"HKCU";
  if (root == HKEY_CLASSES_ROOT) return L"HKCR";
  if (root == HKEY_USERS) return L"HKU";
  return L"?";
}

std::wstring PlaceText(const RegistryPlace& place) {
  // Only the 64-bit view is marked. A place in the 32-bit view and one on a system with a single
  // view look the same.
  return (place.view == KEY_WOW64_64KEY ? L"[x64]" : L"") + HiveName(place.root) + L"\\" + place.path;
}

}  // namespace sorvane::machine
