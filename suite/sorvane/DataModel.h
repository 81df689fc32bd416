#pragma once
// The plug-ins of a data file (README.md), with what has happened to them kept in a state file beside
// it so that a later load sees it.
#include "suite/sorvane/Model.h"

namespace sorvane {

class DataModel final : public Model {
 public:
  explicit DataModel(std::wstring dataPath) : dataPath_(std::move(dataPath)) {}

  bool Load() override;
  int TypeCount() override { return loaded_ ? static_cast<int>(data_.types.size()) : 0; }
  const Properties& TypeProperties(int type) override { return data_.types[type].properties; }
  const Properties& PluginProperties(size_t plugin) override { return data_.plugins[plugin].properties; }
  std::wstring PluginKey(size_t plugin) override { return data_.plugins[plugin].key; }
  unsigned PluginFlags(size_t plugin) override { return data_.plugins[plugin].flags; }

  std::vector<size_t> Present(int type) override;
  std::vector<size_t> Trusted(int type) override;
  bool Clean(size_t plugin) override;
  bool Trust(size_t plugin) override;
  bool Untrust(size_t plugin) override;
  bool IsTrusted(size_t plugin) override;
  bool TrustTime(size_t plugin, SYSTEMTIME* time) override;
  void Record(const std::wstring& line) override;

 private:
  struct State {
    bool cleaned = false;
    bool trusted = false;
    SYSTEMTIME trustTime{};
  };

  void LoadState();
  void SaveState();  // under mutex()

  bool loaded_ = false;
  bool tried_ = false;
  std::wstring dataPath_;
  EngineData data_;
  std::vector<State> states_;
};

}  // namespace sorvane
