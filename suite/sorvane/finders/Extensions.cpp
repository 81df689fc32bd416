// Browser extensions (toolbar buttons and Tools menu items): a key each under Internet
// Explorer\Extensions, naming a COM class (ClsidExtension) or a program or script to run.
#include "suite/sorvane/finders/Extensions.h"

#include "suite/sorvane/finders/Places.h"

namespace sorvane::finders {

// Walks the key in each hive and view and adds a sighting per subkey. Texts that cannot be read
// simply stay empty, so an extension is reported even when little is known of it.
void Extensions::Find(std::vector<Sighting>* found) const {
  ForEachPlace(L"Software\\Microsoft\\Internet Explorer\\Extensions",
               [&](const machine::RegistryPlace& place, const machine::Key& key) {
                 for (const auto& name : machine::SubkeyNames(key)) {
                   machine::Key extension = machine::OpenBelow(key, name, place.view);
                   Sighting s;
                   s.identity = name;
                   s.x64 = SeenAs64(place);
                   s.flags = kBrowserLoads;
                   // MenuText is the fallback for an extension that has no button text.
                   if (!machine::ReadString(extension, L"ButtonText", &s.title))
                     machine::ReadString(extension, L"MenuText", &s.title);
                   machine::ReadString(extension, L"ClsidExtension", &s.classId);
                   if (!machine::ReadString(extension, L"Exec", &s.command))
                     machine::ReadString(extension, L"Script", &s.command);
                   std::wstring icon;
                   // The icon's index is cut off at the last comma: "C:\a\b.dll,4" gives
                   // "C:\a\b.dll". Without a comma rfind returns npos, and substr then keeps the
                   // whole text.
                   if (machine::ReadString(extension, L"Icon", &icon) && !icon.empty())
                     s.files.push_back({icon.substr(0, icon.rfind(L',')), s.x64});
                   // The subkey belongs to this extension alone, so it is recorded whole.
                   s.keys.push_back({Below(place, name)});
                   found->push_back(std::move(s));
                 }
               });
}

}  // namespace sorvane::finders
