/*
 * Combines a sighting, the class registration in the registry and the catalogue into one plug-in
 * with its properties and footprint. Merged joins sightings by folded identity and view, the same
 * parts that IdentityOf writes into the id, so merged sightings of one finder give one plug-in per
 * id. In BuildPlugin the class id leads to the registration, the sighting's command or else the
 * registered server leads to the module, and the module leads to its facts. The catalogue's rating
 * is then laid over these, with defaults where it has no entry or an empty field.
 */
#include "suite/sorvane/machine/PluginBuilder.h"

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <map>

#include "suite/sorvane/finders/Places.h"
#include "suite/sorvane/machine/ModuleFile.h"
#include "suite/sorvane/machine/Registry.h"
#include "suite/sorvane/machine/Views.h"

namespace sorvane::machine {
namespace {

struct Registration {
  std::vector<RegistryPlace> keys;  // in the order they are listed
  std::wstring name;                // the class's default value
  std::wstring server;              // InprocServer32's default value
};

void AddKey(Registration* r, const RegistryPlace& place) {
  // The same key is often reached twice, for example through a ProgID value and a ProgID subkey.
  // Paths are compared without case, and the first occurrence keeps its place in the list.
  for (const auto& known : r->keys)
    if (known.root == place.root && known.view == place.view && _wcsicmp(known.path.c_str(), place.path.c_str()) == 0)
      return;
  r->keys.push_back(place);
}

// A key under the merged classes root and both concrete classes roots, where it exists.
void AddClassesKey(Registration* r, const std::wstring& below) {
  for (const auto& place : PlacesOf(HKEY_CLASSES_ROOT, below)) AddKey(r, place);
  for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
    for (const auto& place : PlacesOf(root, L"Software\\Classes\\" + below)) AddKey(r, place);
}

// A class id value that names a further key (TypeLib, AppID) is followed only when it is one.
void FollowClassId(Registration* r, const Key& object, const wchar_t* value, const wchar_t* folder) {
  std::wstring id;
  if (ReadString(object, value, &id) && finders::IsClassId(id)) AddClassesKey(r, std::wstring(folder) + L"\\" + id);
}

void FollowName(Registration* r, const Key& object, const wchar_t* value) {
  std::wstring name;
  // The name must be a single key directly under the classes root. An empty one would put the
  // classes root itself into the footprint, and a backslash would lead to some deeper key.
  if (ReadString(object, value, &name) && !name.empty() && name.find(L'\\') == std::wstring::npos &&
      name.size() < 256)
    AddClassesKey(r, name);
}

Registration ClassRegistration(const std::wstring& classId, bool x64) {
  Registration r;
  if (!finders::IsClassId(classId)) return r;
  AddClassesKey(&r, L"CLSID\\" + classId);
  // Just the CLSID keys found up to here are read below. The loop runs over a copy because
  // following names appends to r.keys, which may reallocate it.
  size_t classKeys = r.keys.size();
  // Read the registration through the view the plug-in was seen in first.
  std::vector<RegistryPlace> order(r.keys.begin(), r.keys.begin() + classKeys);
  // The partition is stable, so within each view the merged root still comes before the concrete
  // ones.
  std::stable_partition(order.begin(), order.end(),
                        [&](const RegistryPlace& p) { return (p.view == KEY_WOW64_64KEY) == x64; });
  for (const auto& place : order) {
    Key object = Open(place);
    // Name and server are each taken from the first place that has a non-empty one, so they may
    // come from different keys. A failed read leaves the string as it was.
    if (r.name.empty()) ReadString(object, L"", &r.name);
    if (r.server.empty()) ReadText(OpenBelow(object, L"InprocServer32", place.view), L"", &r.server);
    FollowName(&r, object, L"ProgID");
    FollowName(&r, OpenBelow(object, L"ProgID", place.view), L"");
    FollowName(&r, OpenBelow(object, L"VersionIndependentProgID", place.view), L"");
    FollowClassId(&r, OpenBelow(object, L"TypeLib", place.view), L"", L"TypeLib");
    FollowClassId(&r, object, L"AppID", L"AppID");
  }
  return r;
}

std::wstring FileNameOf(const std::wstring& path) {
  size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::wstring Folder(int csidl) {
  wchar_t path[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) return {};
  return Folded(path) + L"\\";
}

std::wstring TempFolder() {
  wchar_t path[MAX_PATH] = {};
  DWORD n = GetTempPathW(MAX_PATH, path);
  // A result of MAX_PATH or more means the buffer was too small and holds no usable path.
  // GetTempPathW ends its path with a backslash, so none is added here.
  return n == 0 || n >= MAX_PATH ? std::wstring() : Folded(std::wstring(path, n));
}

bool Under(const std::wstring& foldedPath, const std::wstring& folder) {
  // Without the empty check, a folder that could not be found would match any path. Both sides
  // must already be folded, as the comparison is exact.
  return !folder.empty() && foldedPath.compare(0, folder.size(), folder) == 0;
}

// Advice for a plug-in the catalogue does not know (README.md, "Unknown plug-ins").
std::wstring UnknownCleanType(const std::wstring& module, const ModuleFacts& facts) {
  // The order of the tests decides. A signed file in a temp folder gives 4, because the place is
  // tested before the signature, while a signed file in the profile gives 1, because the signature
  // is tested before the profile.
  if (!facts.exists) return L"2";
  static const std::wstring temp = TempFolder(), profile = Folder(CSIDL_PROFILE);
  std::wstring path = Folded(module);
  if (Under(path, temp) || path.find(L"\\temp\\") != std::wstring::npos) return L"4";
  if (facts.signedFile) return L"1";
  return Under(path, profile) ? L"4" : L"2";
}

void Add(Properties* properties, const wchar_t* name, const std::wstring& value) {
  // An empty value adds no property, so callers can pass optional texts unchecked. Names may
  // repeat, as Files and Registries do.
  if (!value.empty()) properties->push_back({name, value});
}

const Rating* Rate(const Catalogue& catalogue, const finders::Sighting& s, const std::wstring& classId,
                   const std::wstring& module) {
  // The class id is tried first, then the module's file name, then the identity, and the first hit
  // wins. Null means the catalogue has no entry.
  if (const Rating* r = catalogue.ByClassId(classId)) return r;
  if (const Rating* r = catalogue.ByFile(FileNameOf(module))) return r;
  return catalogue.ByValue(s.identity);
}

}  // namespace

std::wstring IdentityOf(const finders::Finder& finder, const finders::Sighting& sighting) {
  return finder.Kind() + (sighting.x64 ? L":x64:" : L":") + Folded(sighting.identity);
}

std::vector<finders::Sighting> Merged(std::vector<finders::Sighting> sightings) {
  std::vector<finders::Sighting> merged;
  std::map<std::wstring, size_t> at;
  for (auto& s : sightings) {
    std::wstring key = (s.x64 ? L"x64:" : L"") + Folded(s.identity);
    auto it = at.find(key);
    if (it == at.end()) {
      // The index is stored before the push, while size() is still the position the sighting will
      // get.
      at[key] = merged.size();
      merged.push_back(std::move(s));
      continue;
    }
    // The first sighting is the base and keeps its position. Lists are appended and flags united,
    // but title and command are filled in only while empty; classId stays as the first sighting
    // had it.
    finders::Sighting& first = merged[it->second];
    first.keys.insert(first.keys.end(), s.keys.begin(), s.keys.end());
    first.values.insert(first.values.end(), s.values.begin(), s.values.end());
    first.files.insert(first.files.end(), s.files.begin(), s.files.end());
    first.flags |= s.flags;
    if (first.title.empty()) first.title = s.title;
    if (first.command.empty()) first.command = s.command;
  }
  return merged;
}

int UnknownLegacyId(const std::wstring& id) {
  // This is the 32-bit FNV-1a hash, taken over whole characters rather than bytes; the
  // multiplication relies on unsigned wrap-around. Changing the constants or the folding would
  // change the ids of all unknown plug-ins.
  unsigned hash = 2166136261u;
  for (wchar_t c : Folded(id)) {
    hash ^= static_cast<unsigned>(c);
    hash *= 16777619u;
  }
  // The result lies between 70000 and 2000069999, which fits a signed 32-bit int. Two identities
  // can still share a number, so it is no unique key.
  return 70000 + static_cast<int>(hash % 2000000000u);
}

MachinePlugin BuildPlugin(const finders::Finder& finder, const finders::Sighting& s, const Catalogue& catalogue) {
  MachinePlugin plugin;
  plugin.id = IdentityOf(finder, s);
  plugin.kind = finder.Kind();
  plugin.flags = s.flags;

  Registration registration = ClassRegistration(s.classId, s.x64);
  // A command seen by the finder takes precedence over the registered server. With neither, the
  // module is empty and the facts keep their defaults.
  std::wstring module = ModulePathOf(s.command.empty() ? registration.server : s.command);
  ModuleFacts facts = ReadModuleFacts(module, s.x64);

  Footprint& footprint = plugin.footprint;
  footprint.id = plugin.id;
  footprint.typeName = finder.TypeName();
  // The title comes from the first non-empty source: sighting, class name, module file name and
  // finally the identity.
  footprint.title = !s.title.empty() ? s.title : !registration.name.empty() ? registration.name : FileNameOf(module);
  if (footprint.title.empty()) footprint.title = s.identity;
  if (!module.empty()) footprint.files.push_back({module, s.x64});
  // The module was added above, so a companion entry that repeats it in another case is left out.
  for (const auto& file : s.files)
    if (!file.path.empty() && _wcsicmp(file.path.c_str(), module.c_str()) != 0) footprint.files.push_back(file);
  footprint.keys = s.keys;
  footprint.values = s.values;
  // The merged classes root only mirrors the concrete ones: the footprint holds the real keys.
  for (const auto& place : registration.keys)
    if (place.root != HKEY_CLASSES_ROOT) footprint.keys.push_back({place});

  Properties& p = plugin.properties;
  const Rating* rating = Rate(catalogue, s, s.classId, module);
  Add(&p, L"Title", footprint.title);
  Add(&p, L"Company", facts.company);
  // What the file says of itself goes before the catalogue's description.
  Add(&p, L"Description", !facts.description.empty() ? facts.description : rating ? rating->description : L"");
  Add(&p, L"Sort", rating && !rating->sort.empty() ? rating->sort : finder.Sort());
  if (rating) {
    // A catalogue entry may leave fields empty; id, clean type and votable then get the same
    // defaults as an unknown plug-in.
    Add(&p, L"LegacyID", rating->legacyId.empty() ? std::to_wstring(UnknownLegacyId(plugin.id)) : rating->legacyId);
    Add(&p, L"LegacyScore", rating->score);
    Add(&p, L"CleanType", rating->cleanType.empty() ? UnknownCleanType(module, facts) : rating->cleanType);
    Add(&p, L"IsVotable", rating->votable.empty() ? L"1" : rating->votable);
    if (!rating->confirmText.empty()) {
      Add(&p, L"IsConfirm", L"true");
      Add(&p, L"PluginConfirmText", rating->confirmText);
      Add(&p, L"PluginConfirmLinkCaption", rating->confirmLinkCaption);
      Add(&p, L"PluginConfirmLinkPath", rating->confirmLinkPath);
    }
  } else {
    Add(&p, L"LegacyID", std::to_wstring(UnknownLegacyId(plugin.id)));
    Add(&p, L"CleanType", UnknownCleanType(module, facts));
    Add(&p, L"IsVotable", L"1");
  }
  for (const auto& file : footprint.files) Add(&p, L"Files", (file.x64 ? L"[x64]" : L"") + file.path);
  for (const auto& key : s.keys) Add(&p, L"Registries", PlaceText(key.place));
  for (const auto& value : s.values) Add(&p, L"Registries", PlaceText(value.key) + L"\\" + value.name);
  // Unlike the footprint, this list also shows the places under the merged classes root.
  for (const auto& place : registration.keys) Add(&p, L"Registries", PlaceText(place));
  return plugin;
}

}  // namespace sorvane::machine
