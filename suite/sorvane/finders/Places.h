#pragma once
// What the finders share: walking a registration key in both hives and every view, and telling a
// class id from other text.
#include <functional>
#include <string>
#include <vector>

#include "suite/sorvane/finders/Finder.h"
#include "suite/sorvane/machine/Footprint.h"
#include "suite/sorvane/machine/Registry.h"

namespace sorvane::finders {

// Calls visit for the key under HKLM and HKCU in every view where it exists, a shared key once.
void ForEachPlace(const std::wstring& path,
                  const std::function<void(const machine::RegistryPlace&, const machine::Key&)>& visit);

// "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" of hexadecimal digits.
bool IsClassId(const std::wstring& text);

inline bool SeenAs64(const machine::RegistryPlace& place) { return place.view == KEY_WOW64_64KEY; }

// A list key whose value names are the class ids of the objects the browser loads: one sighting per
// value name that `accept` takes, the value itself its location.
void FindClassIdValues(const std::wstring& path, const std::function<bool(const std::wstring&)>& accept,
                       std::vector<Sighting>* found);

machine::RegistryPlace Below(const machine::RegistryPlace& place, const std::wstring& name);

}  // namespace sorvane::finders
