#pragma once
// The plug-ins really registered on the machine: each walk of a type asks its finder afresh, so a
// walk shows what is there now. A plug-in keeps its index for the life of the model (found again, it
// is the same plug-in), and its texts stay readable while a caller may still hold them.
#include <map>
#include <memory>

#include "suite/sorvane/Model.h"
#include "suite/sorvane/finders/Finder.h"
#include "suite/sorvane/machine/Catalogue.h"
#include "suite/sorvane/machine/PluginBuilder.h"
#include "suite/sorvane/machine/TrustList.h"

namespace sorvane::machine {

class MachineModel final : public Model {
 public:
  MachineModel(std::wstring stateFolder, std::wstring cataloguePath);

  bool Load() override;
  int TypeCount() override { return loaded_ ? static_cast<int>(finders_.size()) : 0; }
  const Properties& TypeProperties(int type) override { return typeProperties_[type]; }
  const Properties& PluginProperties(size_t plugin) override;
  std::wstring PluginKey(size_t plugin) override;
  unsigned PluginFlags(size_t plugin) override;

  std::vector<size_t> Present(int type) override;
  std::vector<size_t> Trusted(int type) override;
  bool Clean(size_t plugin) override;
  bool Trust(size_t plugin) override;
  bool Untrust(size_t plugin) override;
  bool IsTrusted(size_t plugin) override;
  bool TrustTime(size_t plugin, SYSTEMTIME* time) override;
  void Record(const std::wstring& line) override;

 private:
  struct Slot {
    std::shared_ptr<const MachinePlugin> plugin;
    int type = 0;
    bool cleaned = false;
    bool restartNeeded = false;
    bool trusted = false;
    SYSTEMTIME trustTime{};
  };

  // Under mutex().
  size_t SlotFor(std::shared_ptr<const MachinePlugin> plugin, int type);
  bool SaveTrust();

  std::wstring stateFolder_, cataloguePath_, logPath_;
  bool tried_ = false, loaded_ = false;
  std::vector<std::unique_ptr<finders::Finder>> finders_;
  std::vector<Properties> typeProperties_;
  Catalogue catalogue_;
  TrustList trustList_;
  std::vector<Slot> slots_;
  std::map<std::wstring, size_t> byId_;
  // Texts of plug-ins found again since: a caller may still be reading them.
  std::vector<std::shared_ptr<const MachinePlugin>> retired_;
};

}  // namespace sorvane::machine
