/*
 * Ties a Win32 file handle and a loaded library to C++ objects that give them back on destruction.
 * Neither type can be copied, so a handle is not released twice.
 */
#pragma once
// The host's own small owners (the suite's programs do not share code with the page module).
#include <windows.h>

#include <utility>

class OwnedFile {
 public:
  explicit OwnedFile(HANDLE h) : h_(h) {}
  ~OwnedFile() {
    if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
  }
  OwnedFile(const OwnedFile&) = delete;
  OwnedFile& operator=(const OwnedFile&) = delete;
  HANDLE get() const { return h_; }
  // Empty means INVALID_HANDLE_VALUE here, the value CreateFile fails with, not null.
  explicit operator bool() const { return h_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE h_;
};

class OwnedModule {
 public:
  OwnedModule() = default;
  explicit OwnedModule(HMODULE m) : m_(m) {}
  ~OwnedModule() { reset(); }
  OwnedModule(const OwnedModule&) = delete;
  OwnedModule& operator=(const OwnedModule&) = delete;
  OwnedModule& operator=(OwnedModule&& o) noexcept {
    if (this != &o) {
      reset();
      // Emptying the source leaves the module with one owner, so the temporary's destructor frees
      // nothing.
      m_ = std::exchange(o.m_, nullptr);
    }
    return *this;
  }
  HMODULE get() const { return m_; }
  explicit operator bool() const { return m_ != nullptr; }
  void reset() {
    if (m_) FreeLibrary(std::exchange(m_, nullptr));
  }

 private:
  HMODULE m_ = nullptr;
};
