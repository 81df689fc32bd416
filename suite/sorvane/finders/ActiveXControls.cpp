// Downloaded ActiveX controls: the code store's distribution units (a class id key each, listing the
// files it installed under Contains\Files), and the control files in the downloaded program files
// folder that no distribution unit claims.
#include "suite/sorvane/finders/ActiveXControls.h"

#include <windows.h>

#include <set>

#include "suite/sorvane/finders/Places.h"
#include "suite/sorvane/machine/Catalogue.h"
#include "suite/sorvane/machine/ModuleFile.h"

namespace sorvane::finders {
namespace {

std::wstring DownloadedProgramFiles() {
  wchar_t windows[MAX_PATH] = {};
  UINT n = GetWindowsDirectoryW(windows, MAX_PATH);
  // On success the result is the length without the NUL; for a buffer that is too small it is the
  // size needed. The text is valid only below MAX_PATH, and the empty answer makes Find skip the
  // folder.
  if (n == 0 || n >= MAX_PATH) return {};
  return std::wstring(windows, n) + L"\\Downloaded Program Files";
}

// Only the part from the last dot counts, so "a.dll.txt" is no control file, and neither is a name
// without a dot.
bool IsControlFile(const std::wstring& name) {
  size_t dot = name.rfind(L'.');
  if (dot == std::wstring::npos) return false;
  std::wstring extension = machine::Folded(name.substr(dot));
  return extension == L".ocx" || extension == L".dll";
}

// The class's server as the default view shows it, so that a unit's own file is not listed twice.
std::wstring ServerOf(const std::wstring& classId) {
  // A unit whose name is not a class id has no CLSID key to look up.
  if (!IsClassId(classId)) return {};
  machine::Key server = machine::Open({HKEY_CLASSES_ROOT, 0, L"CLSID\\" + classId + L"\\InprocServer32"});
  std::wstring command;
  machine::ReadText(server, L"", &command);
  return machine::ModulePathOf(command);
}

}  // namespace

// Works in two passes that share `claimed`. The registry pass must come first, because the folder
// pass lists just the control files that no unit has claimed by then.
void ActiveXControls::Find(std::vector<Sighting>* found) const {
  std::set<std::wstring> claimed;
  ForEachPlace(L"Software\\Microsoft\\Code Store Database\\Distribution Units",
               [&](const machine::RegistryPlace& place, const machine::Key& key) {
                 for (const auto& name : machine::SubkeyNames(key)) {
                   machine::Key unit = machine::OpenBelow(key, name, place.view);
                   Sighting s;
                   s.identity = name;
                   s.classId = name;
                   s.x64 = SeenAs64(place);
                   s.flags = kBrowserLoads;
                   machine::ReadString(unit, L"", &s.title);
                   machine::Key files = machine::OpenBelow(unit, L"Contains\\Files", place.view);
                   // The value names are themselves the file paths; their data is not read.
                   for (const auto& file : machine::ValueNames(files)) {
                     std::wstring path = machine::ModulePathOf(file);
                     if (path.empty()) continue;
                     // Folded here and again in the folder pass, so both sides of the lookup have
                     // the same form.
                     claimed.insert(machine::Folded(path));
                     s.files.push_back({path, s.x64});
                   }
                   std::wstring server = ServerOf(name);
                   // The server is only marked as claimed and is not added to the unit's own
                   // files.
                   if (!server.empty()) claimed.insert(machine::Folded(server));
                   s.keys.push_back({Below(place, name)});
                   found->push_back(std::move(s));
                 }
               });

  std::wstring folder = DownloadedProgramFiles();
  if (folder.empty()) return;
  WIN32_FIND_DATAW data{};
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    std::wstring name = data.cFileName;
    std::wstring path = folder + L"\\" + name;
    // In a do-while loop, continue still evaluates the condition, so FindNextFileW moves on to the
    // next entry. The directory test also drops "." and "..".
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !IsControlFile(name) || claimed.count(machine::Folded(path)))
      continue;
    // With no unit behind it, this sighting has no class id and no registry keys; the file name
    // serves as identity and title.
    Sighting s;
    s.identity = name;
    s.title = name;
    s.command = path;
    s.flags = kBrowserLoads;
    found->push_back(std::move(s));
  } while (FindNextFileW(search, &data));
  FindClose(search);
}

}  // namespace sorvane::finders
