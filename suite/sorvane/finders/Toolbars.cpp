// Toolbars: class ids as value names of Internet Explorer\Toolbar (the key's subkeys hold the
// browser's own layout, not toolbars).
#include "suite/sorvane/finders/Toolbars.h"

#include "suite/sorvane/finders/Places.h"

namespace sorvane::finders {

void Toolbars::Find(std::vector<Sighting>* found) const {
  FindClassIdValues(L"Software\\Microsoft\\Internet Explorer\\Toolbar",
                    [](const std::wstring& name) { return name[0] == L'{'; }, found);
}

}  // namespace sorvane::finders
