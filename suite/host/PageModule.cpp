/*
 * Loads the page library and looks up its exports by name, all or nothing: unless each one is
 * found, the library is unloaded again and the object holds no function pointers.
 */
#include "suite/host/PageModule.h"

#include <cstring>

namespace {

template <typename Fn>
bool Resolve(HMODULE module, const char* name, Fn* fn, std::wstring* missing) {
  *fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  if (*fn) return true;
  // Only the first failure is recorded. Widening char by char is enough because the export names
  // are plain ASCII.
  if (missing->empty()) missing->assign(name, name + strlen(name));
  return false;
}

}  // namespace

PageModule::Status PageModule::Load(const std::wstring& path, std::wstring* missingExport) {
  missingExport->clear();
  // The page module's own dependencies are looked for beside it first.
  module_ = OwnedModule(LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
  if (!module_) return Status::kMissing;
  bool all = Resolve(module_.get(), "CreateBrambixPageEntry", &create_, missingExport);
  all = Resolve(module_.get(), "IsSupported", &isSupported_, missingExport) && all;
  all = Resolve(module_.get(), "FilterDllMsg", &filter_, missingExport) && all;
  all = Resolve(module_.get(), "ProcessDllIdle", &idle_, missingExport) && all;
  if (all) return Status::kLoaded;
  // Cleared along with the unload, since the header's inline callers test these pointers before
  // calling into the library.
  create_ = nullptr;
  isSupported_ = nullptr;
  filter_ = nullptr;
  idle_ = nullptr;
  module_.reset();
  return Status::kExportMissing;
}
