// The browser's context-menu extensions: a key each under Internet Explorer\MenuExt, named by the
// menu text, whose default value is the page or script that runs.
#include "suite/sorvane/finders/ContextMenus.h"

#include "suite/sorvane/finders/Places.h"

namespace sorvane::finders {

void ContextMenus::Find(std::vector<Sighting>* found) const {
  ForEachPlace(L"Software\\Microsoft\\Internet Explorer\\MenuExt",
               [&](const machine::RegistryPlace& place, const machine::Key& key) {
                 for (const auto& name : machine::SubkeyNames(key)) {
                   machine::Key item = machine::OpenBelow(key, name, place.view);
                   Sighting s;
                   s.identity = name;
                   s.title = name;
                   s.x64 = SeenAs64(place);
                   s.flags = kBrowserLoads;
                   machine::ReadText(item, L"", &s.command);
                   s.keys.push_back({Below(place, name)});
                   found->push_back(std::move(s));
                 }
               });
}

}  // namespace sorvane::finders
