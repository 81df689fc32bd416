/*
 * Gives browser buttons and Tools menu items their kind word and labels, and declares the search
 * that reports them.
 */
#pragma once
#include "suite/sorvane/finders/Finder.h"

namespace sorvane::finders {

class Extensions final : public Finder {
 public:
  std::wstring Kind() const override { return L"extension"; }
  std::wstring TypeName() const override { return L"浏览器扩展"; }
  std::wstring Sort() const override { return L"按钮和菜单"; }
  void Find(std::vector<Sighting>* found) const override;
};

}  // namespace sorvane::finders
