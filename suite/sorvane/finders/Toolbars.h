/*
 * Supplies the kind word and labels for browser toolbars, and declares the search that appends
 * them as sightings.
 */
#pragma once
#include "suite/sorvane/finders/Finder.h"

namespace sorvane::finders {

class Toolbars final : public Finder {
 public:
  std::wstring Kind() const override { return L"toolbar"; }
  std::wstring TypeName() const override { return L"浏览器工具栏"; }
  std::wstring Sort() const override { return L"工具栏"; }
  void Find(std::vector<Sighting>* found) const override;
};

}  // namespace sorvane::finders
