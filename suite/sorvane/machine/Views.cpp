/*
 * Finds out which registry views hold a key and switches file access to the 64-bit view for a
 * while. PlacesOf opens the key through both views and compares the kernel's names for the two
 * handles to tell one shared key from two separate ones. Outside WOW64 there is one view, so
 * places carry no view flag and NativeFileView does nothing.
 */
#include "suite/sorvane/machine/Views.h"

#include "suite/sorvane/machine/Registry.h"

#include <cstring>

namespace sorvane::machine {
namespace {

using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, BOOL*);
using DisableFn = BOOL(WINAPI*)(void**);
using RevertFn = BOOL(WINAPI*)(void*);
using NtQueryKeyFn = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);

// The function is looked up at run time, so an absent one gives null here instead of keeping the
// program from loading. Callers must test the pointer.
template <typename F>
F Kernel32(const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), name)));
}

// The kernel's own name of an open key ("\REGISTRY\MACHINE\..."): two handles that give the same name
// are one key, whichever view opened them.
std::wstring KernelName(const Key& key) {
  static const auto query = reinterpret_cast<NtQueryKeyFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryKey")));
  if (!query || !key) return {};
  constexpr int kKeyNameInformation = 3;
  std::vector<BYTE> buffer(4096);
  ULONG size = 0;
  if (query(key.get(), kKeyNameInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &size) != 0) return {};
  ULONG length = 0;
  memcpy(&length, buffer.data(), sizeof(length));
  // The buffer starts with the name's length in bytes, followed by the name without a terminator.
  // A length of 36 means 18 characters; one that would run past the buffer is refused.
  if (length > buffer.size() - sizeof(ULONG)) return {};
  return std::wstring(reinterpret_cast<const wchar_t*>(buffer.data() + sizeof(ULONG)), length / sizeof(wchar_t));
}

// Without the kernel's names the documented sharing decides: HKCU\Software outside its classes.
bool SharedByRule(HKEY root, const std::wstring& path) {
  if (root != HKEY_CURRENT_USER) return false;
  // 16 is the length of "Software\Classes", so anything starting with it, in any case, counts as
  // not shared.
  return _wcsnicmp(path.c_str(), L"Software\\Classes", 16) != 0;
}

}  // namespace

bool OnWow64() {
  // Worked out once, as the answer cannot change while the process runs. It is false on 32-bit
  // Windows and in a 64-bit process alike.
  static const bool wow64 = [] {
    auto isWow64 = Kernel32<IsWow64ProcessFn>("IsWow64Process");
    BOOL result = FALSE;
    return isWow64 && isWow64(GetCurrentProcess(), &result) && result;
  }();
  return wow64;
}

std::vector<RegistryPlace> PlacesOf(HKEY root, const std::wstring& path) {
  if (!OnWow64()) {
    RegistryPlace place{root, 0, path};
    return Exists(place) ? std::vector<RegistryPlace>{place} : std::vector<RegistryPlace>{};
  }
  RegistryPlace own{root, KEY_WOW64_32KEY, path}, native{root, KEY_WOW64_64KEY, path};
  Key ownKey = Open(own), nativeKey = Open(native);
  std::vector<RegistryPlace> places;
  if (ownKey) places.push_back(own);
  if (nativeKey) {
    bool shared = false;
    if (ownKey) {
      std::wstring a = KernelName(ownKey), b = KernelName(nativeKey);
      // One missing name is enough to fall back to the rule, since a single name cannot be
      // compared.
      shared = a.empty() || b.empty() ? SharedByRule(root, path) : _wcsicmp(a.c_str(), b.c_str()) == 0;
    }
    if (!shared) places.push_back(native);
  }
  return places;
}

NativeFileView::NativeFileView(bool wanted) {
  if (!wanted || !OnWow64()) return;
  static const auto disable = Kernel32<DisableFn>("Wow64DisableWow64FsRedirection");
  // Redirection is switched for the calling thread, so the object has to be destroyed on the
  // thread that created it. active_ records success, and the destructor reverts with previous_
  // only then.
  active_ = disable && disable(&previous_);
}

NativeFileView::~NativeFileView() {
  if (!active_) return;
  static const auto revert = Kernel32<RevertFn>("Wow64RevertWow64FsRedirection");
  if (revert) revert(previous_);
}

}  // namespace sorvane::machine
