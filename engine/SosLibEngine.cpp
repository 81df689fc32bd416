/*
 * Brings up the detail engine in steps: load the module, look up its exports, then let its init
 * function fill a table whose entries are copied out. The two address arrays mean something only
 * while the module is loaded, so Unload clears them.
 */
#include "engine/SosLibEngine.h"

#include <cstring>

#include "engine/ModuleFile.h"
#include "integrity/Integrity.h"

namespace {
constexpr int kLibInitExport = 8;  // "EngLib_Init" in kKelpraExports
static_assert(sizeof(void*) == 4, "the library table holds 32-bit addresses");
}  // namespace

CSosLibEngine::~CSosLibEngine() { Unload(); }

int CSosLibEngine::Load(const wchar_t* folder) {
  if (module_) return 1;
  std::wstring path;
  if (!engine::ModuleFilePath(folder, L"Kelpra.dll", &path)) return 0;
  module_.reset(integrity::LoadSiblingModule(path.c_str()));
  if (!module_) return 0;

  for (int i = 0; i < kExportCount; ++i) exports_[static_cast<size_t>(i)] = ::GetProcAddress(module_.get(), kKelpraExports[i]);

  auto libInit = reinterpret_cast<EngLib_InitFn>(exports_[kLibInitExport]);
  if (libInit) {
    alignas(4) unsigned char table[kKelpraTableSize] = {};
    const DWORD size = kKelpraTableSize;
    // The table's own size goes into its first four bytes before the call; the rest starts as
    // zero.
    std::memcpy(table, &size, sizeof(size));
    if (libInit(table)) {
      for (int i = 0; i < kTableEntryCount; ++i)
        std::memcpy(&table_[static_cast<size_t>(i)], table + kKelpraTableOffsets[i], sizeof(void*));
    }
  }
  return 1;
}

int CSosLibEngine::Unload() {
  // Freed here rather than by the owner, because the caller is told FreeLibrary's own answer.
  HMODULE module = module_.release();
  // Cleared before FreeLibrary, so no stored address outlives the module.
  Clear();
  return module ? ::FreeLibrary(module) : 0;
}

void CSosLibEngine::Clear() {
  exports_.fill(nullptr);
  table_.fill(nullptr);
}
