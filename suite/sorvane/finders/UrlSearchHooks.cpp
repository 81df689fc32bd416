// URL search hooks: class ids as value names of Internet Explorer\URLSearchHooks.
#include "suite/sorvane/finders/UrlSearchHooks.h"

#include "suite/sorvane/finders/Places.h"

namespace sorvane::finders {

void UrlSearchHooks::Find(std::vector<Sighting>* found) const {
  ForEachPlace(L"Software\\Microsoft\\Internet Explorer\\URLSearchHooks",
               [&](const machine::RegistryPlace& place, const machine::Key& key) {
                 for (const auto& name : machine::ValueNames(key)) {
                   if (name.empty()) continue;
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
