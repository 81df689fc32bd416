#pragma once
// The suite's list of trusted plug-ins, in a file of its own (README.md, "Trust list"): each with the
// time it was trusted and what the trusted-plug-ins list shows of it, so that the list can be shown
// before any scan.
#include <windows.h>

#include <string>
#include <vector>

namespace sorvane::machine {

struct TrustedPlugin {
  std::wstring id;  // MachinePlugin::id
  std::wstring kind;
  SYSTEMTIME time{};
  std::wstring title, legacyId, company, description;
};

class TrustList {
 public:
  explicit TrustList(std::wstring path) : path_(std::move(path)) {}
  // A missing file is an empty list; lines that cannot be read are skipped.
  std::vector<TrustedPlugin> Load() const;
  bool Save(const std::vector<TrustedPlugin>& entries) const;
  const std::wstring& path() const { return path_; }

 private:
  std::wstring path_;
};

}  // namespace sorvane::machine
