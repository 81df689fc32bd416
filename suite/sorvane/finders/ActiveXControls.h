/*
 * Declares the finder for downloaded ActiveX controls, with its fixed texts inline and the search
 * itself left to Find.
 */
#pragma once
#include "suite/sorvane/finders/Finder.h"

namespace sorvane::finders {

class ActiveXControls final : public Finder {
 public:
  std::wstring Kind() const override { return L"activex"; }
  std::wstring TypeName() const override { return L"ActiveX 控件"; }
  std::wstring Sort() const override { return L"ActiveX"; }
  void Find(std::vector<Sighting>* found) const override;
};

}  // namespace sorvane::finders
