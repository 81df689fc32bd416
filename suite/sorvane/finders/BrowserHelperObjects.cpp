// Browser helper objects: a class id key each under Explorer\Browser Helper Objects. The browser
// loads them, and the shell too unless the key says "NoExplorer".
#include "suite/sorvane/finders/BrowserHelperObjects.h"

#include "suite/sorvane/finders/Places.h"

namespace sorvane::finders {

void BrowserHelperObjects::Find(std::vector<Sighting>* found) const {
  ForEachPlace(L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Browser Helper Objects",
               [&](const machine::RegistryPlace& place, const machine::Key& key) {
                 for (const auto& name : machine::SubkeyNames(key)) {
                   Sighting s;
                   s.identity = name;
                   s.classId = name;
                   s.x64 = SeenAs64(place);
                   machine::Key object = machine::OpenBelow(key, name, place.view);
                   machine::ReadString(object, L"", &s.title);
                   std::wstring ignored;
                   s.flags = kBrowserLoads | (machine::ReadText(object, L"NoExplorer", &ignored) ? 0 : kShellLoads);
                   s.keys.push_back({Below(place, name)});
                   found->push_back(std::move(s));
                 }
               });
}

}  // namespace sorvane::finders
