/*
 * Ties the kind word and labels of context-menu extensions to a const search that appends to the
 * caller's list.
 */
#pragma once
#include "suite/sorvane/finders/Finder.h"

namespace sorvane::finders {

class ContextMenus final : public Finder {
 public:
  std::wstring Kind() const override { return L"menuext"; }
  std::wstring TypeName() const override { return L"右键菜单扩展"; }
  std::wstring Sort() const override { return L"右键菜单"; }
  void Find(std::vector<Sighting>* found) const override;
};

}  // namespace sorvane::finders
