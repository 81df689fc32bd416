#pragma once
// The detail engine (Kelpra.dll). The facade only needs it loaded: without it the facade refuses to
// initialise. Its exports and library table are kept for the report operations.
#include <windows.h>

#include <array>

#include "contracts/Kelpra.h"
#include "framework/Handles.h"

class CSosLibEngine {
 public:
  static constexpr int kExportCount = 13;
  static constexpr int kTableEntryCount = 13;

  CSosLibEngine() = default;
  virtual ~CSosLibEngine();
  CSosLibEngine(const CSosLibEngine&) = delete;
  CSosLibEngine& operator=(const CSosLibEngine&) = delete;

  // 1 when loaded (also when it already was), 0 when "Kelpra.dll" in `folder` cannot be loaded.
  // Missing exports or a failing EngLib_Init do not fail it.
  int Load(const wchar_t* folder);
  // FreeLibrary's result, 0 when nothing is loaded.
  int Unload();

  bool IsLoaded() const { return static_cast<bool>(module_); }
  // Export i of kKelpraExports, null when missing.
  FARPROC Export(int i) const { return exports_[static_cast<size_t>(i)]; }
  // Function address i copied from the library table (byte offset kKelpraTableOffsets[i]).
  void* TableEntry(int i) const { return table_[static_cast<size_t>(i)]; }

 private:
  void Clear();

  fw::Module module_;
  std::array<FARPROC, kExportCount> exports_{};
  std::array<void*, kTableEntryCount> table_{};
};
