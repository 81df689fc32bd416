// A stand-in page module for the loading tests: it links the services layer and the first-use
// initialisation, and reports what they found as "key=value" lines. The tests copy it into folders
// of their choosing (as Brambix.dll) and have a host program in yet another folder load it.
#include <windows.h>

#include <string>

#include "framework/ModuleState.h"
#include "framework/Text.h"
#include "page/FirstUse.h"
#include "services/SuiteServices.h"
#include "uikit/UIConfig.h"

namespace {

// Outlives a single RunProbe call, so a second "firstuse" in the same process works on the
// configuration the first one left.
UIConfig g_config;

std::wstring Line(const wchar_t* key, const std::wstring& value) { return std::wstring(key) + L"=" + value + L"\n"; }
// Comparisons passed as the value land in this overload and print as 1 or 0.
std::wstring Line(const wchar_t* key, long long value) { return Line(key, std::to_wstring(value)); }

// GetModuleHandleW finds only modules already loaded and takes no reference, so asking does not
// change what is being reported. The full path keeps a module of the same name in another folder
// from counting.
HMODULE LoadedModule(const std::wstring& path) { return ::GetModuleHandleW(path.c_str()); }

HMODULE HostModule(const wchar_t* name) { return LoadedModule(services::HostFolder() + L"\\" + name); }

// Gives null both when the module is not loaded and when it lacks the export, so callers test the
// pointer before calling it.
template <typename Fn>
Fn Export(HMODULE module, const char* name) {
  return module ? reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(module, name))) : nullptr;
}

std::wstring Folders() {
  return Line(L"module", services::ModuleFolder()) + Line(L"suite", services::SuiteFolder()) +
         Line(L"host", services::HostFolder()) + Line(L"hostExe", services::HostExecutablePath());
}

std::wstring Boxes() {
  KitButton button = services::MakeKitButton(9, L"确定");
  std::wstring report = Line(L"box", services::KitMessageBox(nullptr, L"text", L"caption", 1));
  report += Line(L"buttons", services::KitMessageBoxButtons(nullptr, L"text", L"caption", 1, &button, 0));
  return report + Line(L"marked", services::KitMessageBoxMarked(nullptr, L"text", L"caption", 1, &button, 1));
}

std::wstring Common() {
  // The four requests run before the final check, so commonLoaded tells whether the module is
  // loaded after they have all been answered.
  std::wstring report = Line(L"instance", services::CommonInstance() != nullptr);
  report += Line(L"service", services::CommonService() != nullptr);
  report += Line(L"paths", services::CommonPaths() != nullptr);
  report += Line(L"history", services::ProductHistoryManager() != nullptr);
  return report + Line(L"commonLoaded", HostModule(L"OrvCommon.dll") != nullptr);
}

std::wstring FirstUse() {
  // Must come first, since everything below reports on the state it leaves.
  page::InitialiseOnFirstUse(g_config);
  // Keeps "-" unless GetText changes it, which marks a text that was not found.
  std::wstring configText = L"-";
  g_config.GetText(L"Probe", configText);
  std::wstring softName;
  g_config.GetText(L"SoftName", softName);
  HMODULE lexora = LoadedModule(services::SuiteFolder() + L"\\Lexora.dll");
  auto creates = Export<int(__stdcall*)()>(lexora, "FakeLexoraCreateCount");
  // FakeKitResourceModule is looked up at run time because not every kit exports it. Without it,
  // kitResource is reported as 0.
  auto kitResource = Export<HMODULE(__stdcall*)()>(HostModule(L"Skivra.dll"), "FakeKitResourceModule");
  HINSTANCE resources = fw::CurrentResourceModule();
  return Line(L"language", services::LanguageName()) + Line(L"codepage", services::LanguageCodePage()) +
         Line(L"resources", resources != fw::ThisModuleInstance()) + Line(L"resourceText", fw::LoadText(1)) +
         Line(L"kitResource", kitResource && kitResource() == resources) +
         Line(L"configLoaded", g_config.IsLoaded()) + Line(L"configText", configText) + Line(L"softName", softName) +
         Line(L"lexoraCreates", creates ? creates() : 0);
}

// The texts are the command words LoadingTest passes through the host. An unknown one yields an
// "error" line and not an empty report, so a misspelt command shows up in the output.
std::wstring Run(const std::wstring& command) {
  if (command == L"folders") return Folders();
  // Each report is taken after the call it reports on (the operands of + are not sequenced).
  if (command == L"kit") {
    std::wstring report = Line(L"kit", services::Kit() != nullptr);
    return report + Line(L"kitLoaded", HostModule(L"Skivra.dll") != nullptr);
  }
  if (command == L"kit2") {
    std::wstring report = Line(L"kit2", services::Kit2() != nullptr);
    return report + Line(L"kitLoaded", HostModule(L"Skivra.dll") != nullptr);
  }
  if (command == L"kit3") return Line(L"kit3", services::Kit3() != nullptr);
  if (command == L"boxes") return Boxes();
  if (command == L"common") return Common();
  if (command == L"firstuse") return FirstUse();
  return Line(L"error", L"unknown command " + command);
}

}  // namespace

extern "C" int __stdcall RunProbe(const wchar_t* command, wchar_t* out, int capacity) {
  // A null command becomes an empty one. The command runs before the buffer is checked, so its
  // effects on the services take place even when 0 is returned.
  std::wstring text = Run(command ? command : L"");
  if (!out || capacity <= 0) return 0;
  // Copies at most capacity - 1 characters, and copy adds no terminator, so the next line writes
  // it. With a capacity of 4, "box=1" arrives as "box", and the call still returns 1.
  size_t n = text.copy(out, static_cast<size_t>(capacity - 1));
  out[n] = L'\0';
  return 1;
}
