// Toolbars: class ids as value names of Internet Explorer\Toolbar (the key's subkeys hold the
// browser's own layout, not toolbars).
#include "suite/sorvane/finders/Toolbars.h"

#include "suite/sorvane/finders/Places.h"

namespace sorvane::finders {

void Toolbars::Find(std::vector<Sighting>* found) const {
  ForEachPlace(L"Software\\Microsoft\\Internet Explorer\\Toolbar",
               [&](const machine::RegistryPlace& place, const machine::Key& key) {
                 for (const auto& name : machine::ValueNames(key)) {
                   if (name.empty() || name[0] != L'{') continue;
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

}  // namespace sorvane::finders
