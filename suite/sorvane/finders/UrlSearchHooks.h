/*
 * Gives URL search hooks their kind word and labels, and declares the search that appends them to
 * a caller's list.
 */
#pragma once
#include "suite/sorvane/finders/Finder.h"

namespace sorvane::finders {

class UrlSearchHooks final : public Finder {
 public:
  std::wstring Kind() const override { return L"urlhook"; }
  std::wstring TypeName() const override { return L"地址栏搜索挂钩"; }
  std::wstring Sort() const override { return L"URL 搜索挂钩"; }
  void Find(std::vector<Sighting>* found) const override;
};

}  // namespace sorvane::finders
