#pragma once
// What one plug-in of the machine occupies: the registry keys and values and the files that belong
// to it. The finders fill it; the backup and the clean work only from it, so that nothing outside a
// plug-in's own footprint is ever read for a backup or removed.
#include <windows.h>

#include <string>
#include <vector>

namespace sorvane::machine {

// A registry location as it was seen: the root (HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER or
// HKEY_CLASSES_ROOT), the view it was read through (0, KEY_WOW64_32KEY or KEY_WOW64_64KEY) and the
// path below the root.
struct RegistryPlace {
  HKEY root = nullptr;
  REGSAM view = 0;
  std::wstring path;
};

// A whole key with everything below it.
struct RegistryKey {
  RegistryPlace place;
};

// One value of a key that also holds values of other plug-ins (a Run list, say).
struct RegistryValue {
  RegistryPlace key;
  std::wstring name;
};

struct FileItem {
  std::wstring path;  // expanded, without quotes or arguments
  bool x64 = false;   // seen through the 64-bit view (file-system redirection off)
};

struct Footprint {
  std::wstring id;        // stable identity of the plug-in (type and class id, file or value name)
  std::wstring title;     // for the backup's index and the restore window
  std::wstring typeName;  // the type's "PluginTypeName"
  std::vector<RegistryKey> keys;
  std::vector<RegistryValue> values;
  std::vector<FileItem> files;
};

}  // namespace sorvane::machine
