/*
 * Scope-bound owners for COM resources: an interface reference, a BSTR, a VARIANT and a thread's
 * COM initialisation, each given back in the destructor. Copying a ComPtr adds a reference, while
 * moving a ComPtr or Bstr leaves the source null. A ComApartment has to outlive the COM objects
 * used on its thread, so declare it before them.
 */
#pragma once
// A small owning COM pointer: Release on destruction, put() for out parameters, query() for
// QueryInterface. It calls only T::AddRef and T::Release.
#include <windows.h>
#include <oleauto.h>
#include <unknwn.h>
#include <utility>

namespace fw {

template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}
  // Takes over one reference that the caller already owns.
  static ComPtr Attach(T* p) {
    ComPtr c;
    c.p_ = p;
    return c;
  }
  // Adds a reference of its own.
  static ComPtr Share(T* p) {
    if (p) p->AddRef();
    return Attach(p);
  }
  ~ComPtr() { reset(); }
  ComPtr(const ComPtr& o) : p_(o.p_) {
    if (p_) p_->AddRef();
  }
  ComPtr& operator=(const ComPtr& o) {
    if (this != &o) {
      // The new reference is taken before the old one is dropped: releasing the old object could
      // otherwise destroy the one being assigned.
      if (o.p_) o.p_->AddRef();
      reset();
      p_ = o.p_;
    }
    return *this;
  }
  ComPtr(ComPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  ComPtr& operator=(ComPtr&& o) noexcept {
    if (this != &o) {
      reset();
      p_ = std::exchange(o.p_, nullptr);
    }
    return *this;
  }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  T* release() { return std::exchange(p_, nullptr); }
  void reset() {
    // The member is null before Release runs, so code re-entered from the object's destruction
    // cannot release it twice.
    if (T* p = std::exchange(p_, nullptr)) p->Release();
  }
  // Drops the held reference first, because the callee overwrites the pointer without releasing
  // it.
  T** put() {
    reset();
    return &p_;
  }
  void** put_void() { return reinterpret_cast<void**>(put()); }

  template <typename U>
  ComPtr<U> query(REFIID iid) const {
    // Stays null when there is no object or the interface is not supported; the HRESULT is not
    // passed on.
    ComPtr<U> out;
    if (p_) p_->QueryInterface(iid, out.put_void());
    return out;
  }

 private:
  T* p_ = nullptr;
};

// Owner of a BSTR.
class Bstr {
 public:
  Bstr() = default;
  explicit Bstr(const wchar_t* s) : s_(s ? ::SysAllocString(s) : nullptr) {}
  ~Bstr() { ::SysFreeString(s_); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  Bstr(Bstr&& o) noexcept : s_(std::exchange(o.s_, nullptr)) {}
  Bstr& operator=(Bstr&& o) noexcept {
    if (this != &o) {
      ::SysFreeString(s_);
      s_ = std::exchange(o.s_, nullptr);
    }
    return *this;
  }
  BSTR get() const { return s_; }
  BSTR* put() {
    ::SysFreeString(s_);
    s_ = nullptr;
    return &s_;
  }
  // Never null: a null BSTR, which COM treats as an empty string, reads as "".
  const wchar_t* c_str() const { return s_ ? s_ : L""; }

 private:
  BSTR s_ = nullptr;
};

// Owner of a VARIANT.
class Variant {
 public:
  Variant() { ::VariantInit(&v_); }
  ~Variant() { ::VariantClear(&v_); }
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;
  VARIANT* get() { return &v_; }
  const VARIANT& ref() const { return v_; }

 private:
  VARIANT v_;
};

// CoInitialize/CoUninitialize pair for a thread.
class ComApartment {
 public:
  explicit ComApartment(DWORD model = COINIT_APARTMENTTHREADED) : hr_(::CoInitializeEx(nullptr, model)) {}
  ~ComApartment() {
    // S_FALSE, for a thread already initialised, also needs its CoUninitialize; a failed call must
    // not have one.
    if (SUCCEEDED(hr_)) ::CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  HRESULT hr_;
};

}  // namespace fw
