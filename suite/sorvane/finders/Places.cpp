/*
 * Turns a registry path into the places where it exists and passes each opened key to a callback.
 * ForEachPlace goes through HKLM before HKCU, and FindClassIdValues builds on it to append a
 * sighting per accepted value name.
 */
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

void FindClassIdValues(const std::wstring& path, const std::function<bool(const std::wstring&)>& accept,
                       std::vector<Sighting>* found) {
  ForEachPlace(path, [&](const machine::RegistryPlace& place, const machine::Key& key) {
    for (const auto& name : machine::ValueNames(key)) {
      // The key's unnamed default value is dropped first, so accept always gets at least one
      // character.
      if (name.empty() || !accept(name)) continue;
      Sighting s;
      s.identity = name;
      s.classId = name;
      s.x64 = SeenAs64(place);
      s.flags = kBrowserLoads;
      s.values.push_back({place, name});
      found->push_back(std::move(s));
    }
  });
}

bool IsClassId(const std::wstring& text) {
  if (text.size() != 38 || text.front() != L'{' || text.back() != L'}') return false;
  for (size_t i = 1; i < 37; ++i) {
    // The braces sit at 0 and 37 and the dashes at 9, 14, 19 and 24, which leaves groups of 8, 4,
    // 4, 4 and 12 digits.
    bool dash = i == 9 || i == 14 || i == 19 || i == 24;
    if (dash ? text[i] != L'-' : !std::iswxdigit(text[i])) return false;
  }
  return true;
}

machine::RegistryPlace Below(const machine::RegistryPlace& place, const std::wstring& name) {
  return {place.root, place.view, place.path + L"\\" + name};
}

}  // namespace sorvane::finders
