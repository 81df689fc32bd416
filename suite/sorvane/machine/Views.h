#pragma once
// The registry views of a 32-bit engine: on 64-bit Windows it reads the 32-bit and the 64-bit view,
// elsewhere the one view there is. A key that both views share (HKCU\Software, parts of the classes)
// is one key and is read once.
#include <windows.h>

#include <string>
#include <vector>

#include "suite/sorvane/machine/Footprint.h"

namespace sorvane::machine {

bool OnWow64();

// The places of the key in every view where it exists, a key shared by both views given once (in
// the 32-bit view, the engine's own).
std::vector<RegistryPlace> PlacesOf(HKEY root, const std::wstring& path);

// File access through the 64-bit view of the file system for as long as the object lives.
class NativeFileView {
 public:
  explicit NativeFileView(bool wanted);
  ~NativeFileView();
  NativeFileView(const NativeFileView&) = delete;
  NativeFileView& operator=(const NativeFileView&) = delete;

 private:
  bool active_ = false;
  void* previous_ = nullptr;
};

}  // namespace sorvane::machine
