#pragma once
// The engine's data file: plug-in types and the plug-ins each type finds (format: README.md).
#include <windows.h>

#include <string>
#include <vector>

namespace sorvane {

struct Property {
  std::wstring name;
  std::wstring value;
};
using Properties = std::vector<Property>;

// The first value of a property (names compared without regard to case), or null.
const std::wstring* FindProperty(const Properties& properties, const std::wstring& name);

struct PluginData {
  std::wstring key;
  Properties properties;  // in file order; a name may repeat (lists such as Files)
  unsigned flags = 0;
  bool trusted = false;
  SYSTEMTIME trustTime{};
  bool cleanFails = false;
  bool trustFails = false;
  bool untrustFails = false;
};

struct TypeData {
  Properties properties;
  std::vector<size_t> plugins;  // indexes into EngineData::plugins, in file order
};

struct EngineData {
  std::vector<TypeData> types;
  std::vector<PluginData> plugins;
};

// False with a message naming the line when the text is not a valid data file.
bool ParseData(const std::wstring& text, EngineData* data, std::wstring* error);

}  // namespace sorvane
