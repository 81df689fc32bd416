#pragma once
// Owners for the few kinds of handle this program holds. The launcher is a deliverable of its own and
// carries its own small owners instead of sharing the page module's.
#include <windows.h>
#include <ole2.h>
#include <utility>

namespace unlatcher {

// Kernel handles whose failure value is null (the started script's process and thread).
class KernelHandle {
 public:
  KernelHandle() = default;
  explicit KernelHandle(HANDLE h) : h_(h) {}
  ~KernelHandle() { reset(); }
  KernelHandle(const KernelHandle&) = delete;
  KernelHandle& operator=(const KernelHandle&) = delete;
  KernelHandle(KernelHandle&& o) noexcept : h_(std::exchange(o.h_, nullptr)) {}
  KernelHandle& operator=(KernelHandle&& o) noexcept {
    if (this != &o) reset(std::exchange(o.h_, nullptr));
    return *this;
  }
  HANDLE get() const { return h_; }
  void reset(HANDLE h = nullptr) {
    if (h_ && h_ != INVALID_HANDLE_VALUE) ::CloseHandle(h_);
    h_ = h;
  }

 private:
  HANDLE h_ = nullptr;
};

// A font (or any GDI object) deleted when the owner goes.
class GdiFont {
 public:
  GdiFont() = default;
  explicit GdiFont(HFONT f) : f_(f) {}
  ~GdiFont() { reset(); }
  GdiFont(const GdiFont&) = delete;
  GdiFont& operator=(const GdiFont&) = delete;
  HFONT get() const { return f_; }
  void reset(HFONT f = nullptr) {
    if (f_) ::DeleteObject(f_);
    f_ = f;
  }

 private:
  HFONT f_ = nullptr;
};

// OLE for the life of the program: drag and drop needs OleInitialize, not only COM.
class OleSession {
 public:
  OleSession() : ok_(SUCCEEDED(::OleInitialize(nullptr))) {}
  ~OleSession() {
    if (ok_) ::OleUninitialize();
  }
  OleSession(const OleSession&) = delete;
  OleSession& operator=(const OleSession&) = delete;
  explicit operator bool() const { return ok_; }

 private:
  bool ok_;
};

// A storage medium handed out by IDataObject::GetData, released through OLE.
class StorageMedium {
 public:
  StorageMedium() = default;
  ~StorageMedium() {
    if (filled_) ::ReleaseStgMedium(&m_);
  }
  StorageMedium(const StorageMedium&) = delete;
  StorageMedium& operator=(const StorageMedium&) = delete;
  // The slot for GetData; only call once.
  STGMEDIUM* put() {
    filled_ = true;
    return &m_;
  }
  // GetData failed: nothing to release.
  void forget() { filled_ = false; }
  const STGMEDIUM& get() const { return m_; }

 private:
  STGMEDIUM m_{};
  bool filled_ = false;
};

// An owned COM reference.
template <typename T>
class ComRef {
 public:
  ComRef() = default;
  // Takes over a reference the caller owns.
  explicit ComRef(T* p) : p_(p) {}
  ~ComRef() { reset(); }
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  void reset(T* p = nullptr) {
    if (p_) p_->Release();
    p_ = p;
  }

 private:
  T* p_ = nullptr;
};

}  // namespace unlatcher
