#pragma once
// The page module, reached through its four exports only.
#include <string>

#include "contracts/PageEntry.h"
#include "suite/host/Owners.h"

class PageModule {
 public:
  enum class Status { kLoaded, kMissing, kExportMissing };

  // On kExportMissing, *missingExport names the first export that was not found.
  Status Load(const std::wstring& path, std::wstring* missingExport);

  bool IsSupported() const { return isSupported_ && isSupported_() != 0; }
  IPageEntry* CreatePage(HWND parent, IPageHost* host) const { return create_ ? create_(parent, host) : nullptr; }
  // True when the page consumed the message.
  bool Filter(MSG* message) const { return filter_ && filter_(message) != 0; }
  void Idle() const {
    if (idle_) idle_();
  }

 private:
  OwnedModule module_;
  CreateBrambixPageEntryFn create_ = nullptr;
  IsSupportedFn isSupported_ = nullptr;
  FilterDllMsgFn filter_ = nullptr;
  ProcessDllIdleFn idle_ = nullptr;
};
