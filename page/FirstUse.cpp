#include "page/FirstUse.h"

#include "contracts/Lexora.h"
#include "framework/Handles.h"
#include "framework/ModuleState.h"
#include "integrity/Integrity.h"
#include "services/SuiteServices.h"
#include "uikit/UIConfig.h"

namespace page {
namespace {

constexpr wchar_t kConfigFile[] = L"Brambix.xml";
constexpr wchar_t kConfigRoot[] = L"Brambix";
constexpr int kPathCapacity = 1024;
constexpr int kNameCapacity = 260;

bool g_initialised = false;

// What the initialisation keeps of the localisation module while it runs. The module itself stays
// loaded afterwards: the resource module it pointed to, and the kit, keep using what it set up.
struct LexoraLoader {
  std::wstring modulePath;  // the module whose localised resources are looked up
  HMODULE module = nullptr;
  ILexora* lexora = nullptr;

  bool Load(const std::wstring& path, const std::wstring& baseFolder, HINSTANCE caller) {
    if (module) return true;
    fw::Module loaded(integrity::LoadSiblingModule(path.c_str()));
    if (!loaded) return false;
    auto create = reinterpret_cast<CreateLexoraFn>(
        reinterpret_cast<void*>(::GetProcAddress(loaded.get(), "CreateLexora")));
    if (!create) return false;  // the owner frees the module
    module = loaded.release();
    create(&lexora);
    if (!lexora) return false;
    lexora->SetBaseFolder(baseFolder.c_str());
    modulePath = services::ModuleFilePath(caller);
    return true;
  }

  std::wstring ResourceModulePath() const {
    wchar_t buffer[kPathCapacity] = {};
    int languageId = lexora->GetLanguageId();
    if (!lexora->GetResourceModule(modulePath.c_str(), languageId, 0, buffer, kPathCapacity)) return {};
    buffer[kPathCapacity - 1] = L'\0';
    return buffer;
  }
};

std::wstring ConfigPathFromCommonServices() {
  ICommonPaths* paths = services::CommonPaths();
  if (!paths) return {};
  wchar_t buffer[kPathCapacity] = {};
  if (!paths->FindFile(0, kConfigFile, buffer, kPathCapacity)) return {};
  buffer[kPathCapacity - 1] = L'\0';
  return buffer;
}

void RecordLanguageName(const LexoraLoader& loader) {
  wchar_t name[kNameCapacity] = {};
  if (!loader.lexora->GetLanguageName(name, kNameCapacity)) return;
  name[kNameCapacity - 1] = L'\0';
  services::SetLanguageName(name);
}

}  // namespace

void InitialiseOnFirstUse(UIConfig& config) {
  if (g_initialised) return;
  g_initialised = true;

  const std::wstring suiteFolder = services::SuiteFolder();
  std::wstring configPath = ConfigPathFromCommonServices();

  LexoraLoader loader;
  if (loader.Load(suiteFolder + L"\\Lexora.dll", suiteFolder, fw::ThisModuleInstance())) {
    HMODULE resources = integrity::LoadCheckedResourceModule(loader.ResourceModulePath().c_str());
    RecordLanguageName(loader);
    if (resources) {
      fw::SetResourceModule(resources);
      if (ISkivra* kit = services::Kit()) kit->SetResourceModule(resources);
      // The configuration sits in the "config" folder beside the language folders.
      configPath = services::JoinPath(loader.ResourceModulePath(), std::wstring(L"..\\..\\config\\") + kConfigFile);
      services::SetLanguageCodePage(loader.lexora->GetCodePage());
    }
  }

  config.Load(configPath, kConfigRoot);
}

}  // namespace page
