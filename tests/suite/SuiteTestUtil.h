#pragma once
// Small fixtures for the suite's tests: a temporary folder, files in it, environment variables set
// for one test, loaded modules, and calls by slot that check the stack.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/contracts/RawCall.h"

namespace suitetest {

std::string ToUtf8(const std::wstring& text);
std::wstring FromUtf8(const std::string& bytes);

// A fresh folder under %TEMP%, removed with everything in it at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::wstring& path() const { return path_; }
  std::wstring operator/(const std::wstring& name) const { return path_ + L"\\" + name; }

 private:
  std::wstring path_;
};

bool WriteUtf8(const std::wstring& path, const std::string& bytes);
std::string ReadBytes(const std::wstring& path);  // empty when missing
bool Exists(const std::wstring& path);
// Creates every folder of the path's parent chain.
void MakeFolders(const std::wstring& folder);

// Sets an environment variable for the lifetime of the object and restores the previous value.
class ScopedEnv {
 public:
  ScopedEnv(const wchar_t* name, const wchar_t* value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::wstring name_, old_;
  bool had_ = false;
};

class Library {
 public:
  explicit Library(const std::wstring& path) : module_(LoadLibraryW(path.c_str())) {}
  ~Library() { reset(); }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
  HMODULE get() const { return module_; }
  void reset() {
    if (module_) FreeLibrary(module_);
    module_ = nullptr;
  }
  const void* Export(const char* name) const {
    return module_ ? reinterpret_cast<const void*>(GetProcAddress(module_, name)) : nullptr;
  }

 private:
  HMODULE module_;
};

// Calls slot `slot` of `object` by index and expects a balanced stack.
template <typename... A>
std::uint32_t Slot(const void* object, int slot, A... args) {
  rawcall::Result r = rawcall::CallSlot(object, slot, args...);
  EXPECT_EQ(r.stackError, 0) << "slot " << slot << " takes another number of arguments";
  return r.value;
}

template <typename... A>
std::uint32_t Function(const void* function, A... args) {
  rawcall::Result r = rawcall::CallFunction(function, args...);
  EXPECT_EQ(r.stackError, 0) << "export takes another number of arguments";
  return r.value;
}

}  // namespace suitetest
