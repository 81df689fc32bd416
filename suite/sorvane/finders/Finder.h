#pragma once
// One kind of browser plug-in and where the machine registers it. A finder only reports what it sees
// at its own registration places; the plug-in's class registration, module facts and rating are
// added by the model for every kind alike (machine/PluginBuilder.h).
#include <memory>
#include <string>
#include <vector>

#include "suite/sorvane/machine/Footprint.h"

namespace sorvane::finders {

// Flags the engine reports for a plug-in (the contract's values).
constexpr unsigned kShellLoads = 2;
constexpr unsigned kBrowserLoads = 8;

// One plug-in as its finder saw it.
struct Sighting {
  std::wstring identity;  // class id, value or key name, or file name: with the kind, who it is
  std::wstring title;     // the registered name; empty: the class's or the module's name is used
  std::wstring classId;   // the class whose registration belongs to it; may be empty or malformed
  std::wstring command;   // the registration's text naming the module; empty: the class's server
  bool x64 = false;       // seen through the 64-bit registry view
  unsigned flags = 0;
  std::vector<machine::RegistryKey> keys;      // whole keys of its own
  std::vector<machine::RegistryValue> values;  // its values in keys that others share
  std::vector<machine::FileItem> files;        // files besides the module
};

class Finder {
 public:
  virtual ~Finder() = default;
  virtual std::wstring Kind() const = 0;      // a word for identities and the trust list, "bho"
  virtual std::wstring TypeName() const = 0;  // the type's "PluginTypeName"
  virtual std::wstring Sort() const = 0;      // "Sort" of a plug-in the catalogue does not know
  virtual void Find(std::vector<Sighting>* found) const = 0;
};

// Every kind the engine knows, in the order the types are listed.
std::vector<std::unique_ptr<Finder>> AllFinders();

}  // namespace sorvane::finders
