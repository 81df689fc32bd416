/*
 * Describes start-up entries to the engine; saved trust entries are matched by the kind word, so
 * it must stay stable.
 */
#pragma once
#include "suite/sorvane/finders/Finder.h"

namespace sorvane::finders {

class StartupEntries final : public Finder {
 public:
  std::wstring Kind() const override { return L"startup"; }
  std::wstring TypeName() const override { return L"开机启动项"; }
  std::wstring Sort() const override { return L"启动项"; }
  void Find(std::vector<Sighting>* found) const override;
};

}  // namespace sorvane::finders
