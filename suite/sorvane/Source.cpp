/*
 * Decides where the engine's data comes from and builds the matching model. An environment
 * variable goes before the place derived from the module's own folder, and for the data file
 * Sorvane.ini is asked in between. CreateModel reads the plug-ins from a data file as soon as one
 * is named, even if it does not exist, and otherwise scans the machine.
 */
#include "suite/sorvane/Source.h"

#include <windows.h>

#include "suite/common/StandIn.h"
#include "suite/sorvane/DataModel.h"
#include "suite/sorvane/machine/MachineModel.h"

extern HMODULE g_sorvaneModule;

namespace sorvane {
namespace {

std::wstring Environment(const wchar_t* name) {
  wchar_t value[MAX_PATH] = {};
  DWORD n = GetEnvironmentVariableW(name, value, MAX_PATH);
  // For a value that does not fit, the call returns the size it needs, so n >= MAX_PATH counts as
  // not set.
  return n > 0 && n < MAX_PATH ? std::wstring(value, n) : std::wstring();
}

std::wstring EngineFolder() { return standin::FolderOf(g_sorvaneModule); }

bool IsAbsolute(const std::wstring& path) {
  // A drive letter or a leading double backslash; "data\a.txt" has neither and is taken from the
  // engine's folder.
  return (path.size() > 1 && path[1] == L':') || (path.size() > 1 && path[0] == L'\\' && path[1] == L'\\');
}

}  // namespace

std::wstring DataPath() {
  std::wstring named = Environment(L"SORVANE_DATA");
  if (!named.empty()) return named;
  std::wstring folder = EngineFolder();
  if (folder.empty()) return {};
  wchar_t value[MAX_PATH] = {};
  DWORD n = GetPrivateProfileStringW(L"Engine", L"Data", L"", value, MAX_PATH, (folder + L"\\Sorvane.ini").c_str());
  std::wstring setting(value, n);
  if (setting.empty()) return {};
  return IsAbsolute(setting) ? setting : folder + L"\\" + setting;
}

std::wstring StateFolder() {
  std::wstring named = Environment(L"SORVANE_STATE");
  return named.empty() ? EngineFolder() + L"\\sorvane" : named;
}

std::wstring CataloguePath() {
  std::wstring named = Environment(L"SORVANE_CATALOGUE");
  return named.empty() ? EngineFolder() + L"\\sorvane\\catalogue.xml" : named;
}

std::shared_ptr<Model> CreateModel() {
  std::wstring data = DataPath();
  if (!data.empty()) return std::make_shared<DataModel>(data);
  return std::make_shared<machine::MachineModel>(StateFolder(), CataloguePath());
}

}  // namespace sorvane
