// URL search hooks: class ids as value names of Internet Explorer\URLSearchHooks.
#include "suite/sorvane/finders/UrlSearchHooks.h"

#include "suite/sorvane/finders/Places.h"

namespace sorvane::finders {

void UrlSearchHooks::Find(std::vector<Sighting>* found) const {
  FindClassIdValues(L"Software\\Microsoft\\Internet Explorer\\URLSearchHooks",
                    [](const std::wstring&) { return true; }, found);
}

}  // namespace sorvane::finders
