#include "suite/sorvane/finders/Places.h"

#include <cwctype>

#include "suite/sorvane/machine/Views.h"

namespace sorvane::finders {

void ForEachPlace(const std::wstring& path,
                  const std::function<void(const machine::RegistryPlace&, const machine::Key&)>& visit) {
  for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
    for (const auto& place : machine::PlacesOf(root, path)) {
      machine::Key key = machine::Open(place);
      if (key) visit(place, key);
    }
}

bool IsClassId(const std::wstring& text) {
  if (text.size() != 38 || text.front() != L'{' || text.back() != L'}') return false;
  for (size_t i = 1; i < 37; ++i) {
    bool dash = i == 9 || i == 14 || i == 19 || i == 24;
    if (dash ? text[i] != L'-' : !std::iswxdigit(text[i])) return false;
  }
  return true;
}

machine::RegistryPlace Below(const machine::RegistryPlace& place, const std::wstring& name) {
  return {place.root, place.view, place.path + L"\\" + name};
}

}  // namespace sorvane::finders
