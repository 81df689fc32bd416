/*
 * Supplies the kind word and display labels for browser helper objects, and declares the search
 * that reports them as sightings.
 */
#pragma once
#include "suite/sorvane/finders/Finder.h"

namespace sorvane::finders {

class BrowserHelperObjects final : public Finder {
 public:
  std::wstring Kind() const override { return L"bho"; }
  std::wstring TypeName() const override { return L"浏览器辅助对象"; }
  std::wstring Sort() const override { return L"辅助对象"; }
  void Find(std::vector<Sighting>* found) const override;
};

}  // namespace sorvane::finders
