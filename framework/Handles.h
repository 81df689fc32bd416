/*
 * Ties the lifetime of a Win32 resource to a C++ object, so that leaving a scope gives it back.
 * UniqueHandle keeps one slot and asks its traits what empty means, what counts as held and how to
 * close. The scope classes further down pair a begin call with its end call instead. Destructors
 * run in reverse order of declaration, so a SelectObjectScope belongs after the owners of its DC
 * and its object: it then puts the old object back while both still exist.
 */
#pragma once
// RAII owners for Windows handles. One template serves every handle kind; each kind names its
// invalid value and how it is closed. Owners are move-only; put() hands out the slot for APIs that
// return a handle through an out parameter (closing what was held before).
#include <windows.h>
#include <commctrl.h>
#include <userenv.h>
#include <wtsapi32.h>
#include <utility>

namespace fw {

template <typename Traits>
class UniqueHandle {
 public:
  using Type = typename Traits::Type;
  UniqueHandle() = default;
  explicit UniqueHandle(Type h) : h_(h) {}
  ~UniqueHandle() { reset(); }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  UniqueHandle(UniqueHandle&& o) noexcept : h_(o.release()) {}
  UniqueHandle& operator=(UniqueHandle&& o) noexcept {
    if (this != &o) reset(o.release());
    return *this;
  }

  Type get() const { return h_; }
  // Asks the traits rather than comparing with null, because a failed CreateFile returns
  // INVALID_HANDLE_VALUE, which is not null.
  explicit operator bool() const { return Traits::IsValid(h_); }
  // Hands the handle out unclosed and leaves the slot empty, for a caller or an API that takes
  // over the ownership, such as SetClipboardData with global memory.
  Type release() { return std::exchange(h_, Traits::Invalid()); }
  // h must not be the handle already held: that one is closed first, and the slot would then keep
  // a dead value.
  void reset(Type h = Traits::Invalid()) {
    if (Traits::IsValid(h_)) Traits::Close(h_);
    h_ = h;
  }
  Type* put() {
    reset();
    return &h_;
  }

 private:
  Type h_ = Traits::Invalid();
};

// InvalidValue is a template argument and so must be a constant expression. INVALID_HANDLE_VALUE
// is a cast from an integer to a pointer, which is not one, so handles with that value need a
// traits struct of their own.
template <typename T, T InvalidValue, auto CloseFn>
struct SimpleTraits {
  using Type = T;
  static T Invalid() { return InvalidValue; }
  static bool IsValid(T h) { return h != InvalidValue; }
  static void Close(T h) { CloseFn(h); }
};

// Kernel handles whose failure value is null (processes, threads, events, tokens, mutexes).
struct KernelHandleTraits {
  using Type = HANDLE;
  static HANDLE Invalid() { return nullptr; }
  // Both failure values are rejected, so an INVALID_HANDLE_VALUE stored here is not passed to
  // CloseHandle.
  static bool IsValid(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
  static void Close(HANDLE h) { ::CloseHandle(h); }
};
// Files and snapshots, whose failure value is INVALID_HANDLE_VALUE.
struct FileHandleTraits : KernelHandleTraits {
  // Hides the base's version. UniqueHandle calls it through the traits type, so an empty
  // FileHandle holds INVALID_HANDLE_VALUE, while IsValid and Close stay those of the base.
  static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
};
struct FindHandleTraits {
  using Type = HANDLE;
  static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
  static bool IsValid(HANDLE h) { return h != INVALID_HANDLE_VALUE && h != nullptr; }
  static void Close(HANDLE h) { ::FindClose(h); }
};
struct RegKeyTraits {
  using Type = HKEY;
  static HKEY Invalid() { return nullptr; }
  static bool IsValid(HKEY h) { return h != nullptr; }
  static void Close(HKEY h) { ::RegCloseKey(h); }
};
struct ModuleTraits {
  using Type = HMODULE;
  static HMODULE Invalid() { return nullptr; }
  static bool IsValid(HMODULE h) { return h != nullptr; }
  static void Close(HMODULE h) { ::FreeLibrary(h); }
};
template <typename T>
struct GdiTraits {
  using Type = T;
  static T Invalid() { return nullptr; }
  static bool IsValid(T h) { return h != nullptr; }
  // DeleteObject fails for a pen, brush, font or bitmap that is still selected into a DC, so the
  // selection must be undone before the owner goes.
  static void Close(T h) { ::DeleteObject(h); }
};
struct DcTraits {
  using Type = HDC;
  static HDC Invalid() { return nullptr; }
  static bool IsValid(HDC h) { return h != nullptr; }
  static void Close(HDC h) { ::DeleteDC(h); }
};
struct IconTraits {
  using Type = HICON;
  static HICON Invalid() { return nullptr; }
  static bool IsValid(HICON h) { return h != nullptr; }
  static void Close(HICON h) { ::DestroyIcon(h); }
};
struct MenuTraits {
  using Type = HMENU;
  static HMENU Invalid() { return nullptr; }
  static bool IsValid(HMENU h) { return h != nullptr; }
  static void Close(HMENU h) { ::DestroyMenu(h); }
};
struct ImageListTraits {
  using Type = HIMAGELIST;
  static HIMAGELIST Invalid() { return nullptr; }
  static bool IsValid(HIMAGELIST h) { return h != nullptr; }
  static void Close(HIMAGELIST h) { ::ImageList_Destroy(h); }
};
struct WindowTraits {
  using Type = HWND;
  static HWND Invalid() { return nullptr; }
  static bool IsValid(HWND h) { return h != nullptr; }
  static void Close(HWND h) {
    // A child window is destroyed with its parent, so the window may be gone before its owner is.
    // DestroyWindow works only on the thread that created the window, so the owner must be reset
    // or destroyed there.
    if (::IsWindow(h)) ::DestroyWindow(h);
  }
};
struct GlobalTraits {
  using Type = HGLOBAL;
  static HGLOBAL Invalid() { return nullptr; }
  static bool IsValid(HGLOBAL h) { return h != nullptr; }
  static void Close(HGLOBAL h) { ::GlobalFree(h); }
};
struct EnvironmentBlockTraits {
  using Type = void*;
  static void* Invalid() { return nullptr; }
  static bool IsValid(void* h) { return h != nullptr; }
  static void Close(void* h) { ::DestroyEnvironmentBlock(h); }
};
template <typename T>
struct WtsMemoryTraits {
  using Type = T*;
  static T* Invalid() { return nullptr; }
  static bool IsValid(T* h) { return h != nullptr; }
  static void Close(T* h) { ::WTSFreeMemory(h); }
};
struct LocalTraits {
  using Type = HLOCAL;
  static HLOCAL Invalid() { return nullptr; }
  static bool IsValid(HLOCAL h) { return h != nullptr; }
  static void Close(HLOCAL h) { ::LocalFree(h); }
};

using Handle = UniqueHandle<KernelHandleTraits>;  // process, thread, event, token, ...
using FileHandle = UniqueHandle<FileHandleTraits>;
using FindHandle = UniqueHandle<FindHandleTraits>;
using RegKey = UniqueHandle<RegKeyTraits>;
using Module = UniqueHandle<ModuleTraits>;
using Bitmap = UniqueHandle<GdiTraits<HBITMAP>>;
using Font = UniqueHandle<GdiTraits<HFONT>>;
using Brush = UniqueHandle<GdiTraits<HBRUSH>>;
using Pen = UniqueHandle<GdiTraits<HPEN>>;
using Region = UniqueHandle<GdiTraits<HRGN>>;
using MemoryDc = UniqueHandle<DcTraits>;
using Icon = UniqueHandle<IconTraits>;
using Menu = UniqueHandle<MenuTraits>;
using ImageList = UniqueHandle<ImageListTraits>;
using Window = UniqueHandle<WindowTraits>;
using Global = UniqueHandle<GlobalTraits>;
using Local = UniqueHandle<LocalTraits>;
using EnvironmentBlock = UniqueHandle<EnvironmentBlockTraits>;
template <typename T>
using WtsMemory = UniqueHandle<WtsMemoryTraits<T>>;

// A window's device context from GetDC, given back with ReleaseDC.
class WindowDc {
 public:
  explicit WindowDc(HWND w) : w_(w), dc_(::GetDC(w)) {}
  ~WindowDc() {
    if (dc_) ::ReleaseDC(w_, dc_);
  }
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  HDC get() const { return dc_; }
  explicit operator bool() const { return dc_ != nullptr; }

 private:
  HWND w_;
  HDC dc_;
};

// BeginPaint/EndPaint pair.
class PaintDc {
 public:
  // BeginPaint is called in the body and not in the initializer list: dc_ is declared before ps_,
  // so the initializer of ps_ would otherwise run afterwards and clear what BeginPaint wrote.
  explicit PaintDc(HWND w) : w_(w) { dc_ = ::BeginPaint(w, &ps_); }
  ~PaintDc() { ::EndPaint(w_, &ps_); }
  PaintDc(const PaintDc&) = delete;
  PaintDc& operator=(const PaintDc&) = delete;
  HDC get() const { return dc_; }
  const PAINTSTRUCT& info() const { return ps_; }

 private:
  HWND w_;
  HDC dc_;
  PAINTSTRUCT ps_{};
};

// Selects a GDI object into a DC for a scope and puts the previous one back.
class SelectObjectScope {
 public:
  // With a null obj the DC keeps its current object, and the destructor has nothing to put back.
  SelectObjectScope(HDC dc, HGDIOBJ obj) : dc_(dc), old_(obj ? ::SelectObject(dc, obj) : nullptr) {}
  ~SelectObjectScope() {
    if (old_) ::SelectObject(dc_, old_);
  }
  SelectObjectScope(const SelectObjectScope&) = delete;
  SelectObjectScope& operator=(const SelectObjectScope&) = delete;

 private:
  HDC dc_;
  HGDIOBJ old_;
};

// SaveDC/RestoreDC pair.
class SavedDc {
 public:
  explicit SavedDc(HDC dc) : dc_(dc), id_(::SaveDC(dc)) {}
  ~SavedDc() {
    // SaveDC returns 0 when it fails. Restoring by id also drops states that were saved later on
    // the same DC and not yet restored.
    if (id_) ::RestoreDC(dc_, id_);
  }
  SavedDc(const SavedDc&) = delete;
  SavedDc& operator=(const SavedDc&) = delete;

 private:
  HDC dc_;
  int id_;
};

// Runs a callable when the scope ends (for the odd cleanup that has no owner type).
template <typename F>
class ScopeExit {
 public:
  explicit ScopeExit(F f) : f_(std::move(f)) {}
  ~ScopeExit() {
    // The callable runs inside a destructor, so an exception leaving it would end the process.
    // Whatever it captured by reference must be declared before this object.
    if (armed_) f_();
  }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;
  void dismiss() { armed_ = false; }

 private:
  F f_;
  bool armed_ = true;
};

}  // namespace fw
