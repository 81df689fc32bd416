#pragma once
// Turns what a finder saw into a plug-in as the engine reports it: its class registration, its module
// and companion files, the facts of its module file, its rating from the catalogue or, for a plug-in
// the catalogue does not know, from the rules in README.md ("Unknown plug-ins").
#include <string>
#include <vector>

#include "suite/sorvane/DataFile.h"
#include "suite/sorvane/finders/Finder.h"
#include "suite/sorvane/machine/Catalogue.h"
#include "suite/sorvane/machine/Footprint.h"

namespace sorvane::machine {

struct MachinePlugin {
  std::wstring id;   // "<kind>:<identity>", "<kind>:x64:<identity>" when seen through the 64-bit view
  std::wstring kind;
  Properties properties;
  unsigned flags = 0;
  Footprint footprint;
};

// Sightings of one kind with the same identity are one plug-in: their places are joined.
std::vector<finders::Sighting> Merged(std::vector<finders::Sighting> sightings);

std::wstring IdentityOf(const finders::Finder& finder, const finders::Sighting& sighting);

MachinePlugin BuildPlugin(const finders::Finder& finder, const finders::Sighting& sighting, const Catalogue& catalogue);

// The legacy id of a plug-in the catalogue does not know: the same for the same identity, 70000 or more.
int UnknownLegacyId(const std::wstring& id);

}  // namespace sorvane::machine
