// Start-up entries: the values of the Run, RunOnce and policy Run lists, each a command line.
#include "suite/sorvane/finders/StartupEntries.h"

#include "suite/sorvane/finders/Places.h"

namespace sorvane::finders {

// Each named value becomes one sighting. No class id is set and the flags stay 0, so the command
// line is what leads to the module.
void StartupEntries::Find(std::vector<Sighting>* found) const {
  for (const wchar_t* list : {L"Software\\Microsoft\\Windows\\CurrentVersion\\Run",
                              L"Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce",
                              L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\\Run"})
    ForEachPlace(list, [&](const machine::RegistryPlace& place, const machine::Key& key) {
      for (const auto& name : machine::ValueNames(key)) {
        // An empty name is the key's default value, which has no name to serve as identity.
        if (name.empty()) continue;
        Sighting s;
        s.identity = name;
        s.title = name;
        s.x64 = SeenAs64(place);
        machine::ReadText(key, name, &s.command);
        // Only the value is recorded, because the list key also holds other programs' entries.
        s.values.push_back({place, name});
        found->push_back(std::move(s));
      }
    });
}

}  // namespace sorvane::finders
