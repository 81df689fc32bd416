#pragma once
// Reading the registry safely: any value type, any length, strings with or without their terminator.
// What a plug-in wrote is shown as it is; nothing here trusts a registration to be well formed.
#include <windows.h>

#include <string>
#include <vector>

#include "suite/sorvane/machine/Footprint.h"

namespace sorvane::machine {

// Owner of an open key.
class Key {
 public:
  Key() = default;
  explicit Key(HKEY key) : key_(key) {}
  ~Key() { reset(); }
  Key(Key&& other) noexcept : key_(other.key_) { other.key_ = nullptr; }
  Key& operator=(Key&& other) noexcept {
    if (this != &other) {
      reset();
      key_ = other.key_;
      other.key_ = nullptr;
    }
    return *this;
  }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  HKEY get() const { return key_; }
  explicit operator bool() const { return key_ != nullptr; }
  void reset() {
    if (key_) RegCloseKey(key_);
    key_ = nullptr;
  }

 private:
  HKEY key_ = nullptr;
};

// Read access to the place through its view; an empty Key when it is not there.
Key Open(const RegistryPlace& place);
Key OpenBelow(const Key& parent, const std::wstring& name, REGSAM view);
bool Exists(const RegistryPlace& place);

std::vector<std::wstring> SubkeyNames(const Key& key);
std::vector<std::wstring> ValueNames(const Key& key);

// A value as text: string types up to their first terminator (or all of the data when it has none),
// a DWORD or QWORD in decimal, anything else as hexadecimal bytes. False when there is no such value.
// An empty name reads the key's default value.
bool ReadText(const Key& key, const std::wstring& name, std::wstring* text);
// The same, only for string types (REG_SZ, REG_EXPAND_SZ, the first string of REG_MULTI_SZ).
bool ReadString(const Key& key, const std::wstring& name, std::wstring* text);

// "HKLM\SOFTWARE\..." for a place; "[x64]" before a place read through the 64-bit view.
std::wstring PlaceText(const RegistryPlace& place);
std::wstring HiveName(HKEY root);

}  // namespace sorvane::machine
