// Stand-in localisation module: one language, read from "Lexora.ini" beside the module when that file
// exists ([Language] Name=, Id=, CodePage=), Simplified Chinese otherwise. A module's localised
// resource module lives in <base folder>\lang\<language name>\ under the module's own file name.
#include <windows.h>

#include <new>
#include <string>

#include "contracts/Lexora.h"
#include "suite/common/StandIn.h"

namespace {

HMODULE g_module = nullptr;

std::wstring ModuleFolder() { return standin::FolderOf(g_module); }

using standin::CopyOut;  // a path is only useful whole: one that does not fit is a failure
using standin::FileExists;

std::wstring FileNameOf(const wchar_t* path) {
  std::wstring s = path;
  size_t cut = s.find_last_of(L"\\/");
  return cut == std::wstring::npos ? s : s.substr(cut + 1);
}

struct Language {
  std::wstring name = L"chs";
  int id = 2052;
  int codePage = 936;
};

Language ReadLanguage() {
  Language lang;
  std::wstring ini = ModuleFolder() + L"\\Lexora.ini";
  if (!FileExists(ini)) return lang;
  wchar_t name[64] = {};
  GetPrivateProfileStringW(L"Language", L"Name", lang.name.c_str(), name, 64, ini.c_str());
  lang.name = name;
  lang.id = static_cast<int>(GetPrivateProfileIntW(L"Language", L"Id", lang.id, ini.c_str()));
  lang.codePage = static_cast<int>(GetPrivateProfileIntW(L"Language", L"CodePage", lang.codePage, ini.c_str()));
  return lang;
}

class Lexora final : public ILexora {
 public:
  int CONTRACT_CALL Reserved0() override { return 0; }
  int CONTRACT_CALL Reserved1() override { return 0; }
  int CONTRACT_CALL Reserved2() override { return 0; }
  int CONTRACT_CALL Reserved3() override { return 0; }
  int CONTRACT_CALL GetLanguageId() override { return Current().id; }
  int CONTRACT_CALL Reserved5() override { return 0; }
  int CONTRACT_CALL Reserved6() override { return 0; }
  int CONTRACT_CALL GetLanguageName(wchar_t* buffer, int capacity) override {
    return CopyOut(Current().name, buffer, capacity);
  }
  int CONTRACT_CALL SetBaseFolder(const wchar_t* folder) override {
    if (!folder) return 0;
    base_ = folder;
    return 1;
  }
  // The language id and kind are accepted as given: this module knows one language and one kind.
  int CONTRACT_CALL GetResourceModule(const wchar_t* modulePath, int, int, wchar_t* buffer, int capacity) override {
    if (buffer && capacity > 0) buffer[0] = 0;
    if (!modulePath || !*modulePath) return 0;
    std::wstring base = base_.empty() ? ModuleFolder() : base_;
    if (!base.empty() && base.back() != L'\\' && base.back() != L'/') base += L'\\';
    std::wstring joined = base + L"lang\\" + Current().name + L"\\" + FileNameOf(modulePath);
    // The base folder may arrive unresolved ("...\Brambix\..\"); answer with a clean path.
    wchar_t full[2048] = {};
    DWORD n = GetFullPathNameW(joined.c_str(), 2048, full, nullptr);
    if (n == 0 || n >= 2048) return 0;
    if (!FileExists(full)) return 0;
    return CopyOut(full, buffer, capacity);
  }
  int CONTRACT_CALL Reserved10() override { return 0; }
  int CONTRACT_CALL GetCodePage() override { return Current().codePage; }

 private:
  // Read afresh on every question, so that a test may change the settings between calls.
  static Language Current() { return ReadLanguage(); }

  std::wstring base_;
};

Lexora* g_lexora = nullptr;

}  // namespace

extern "C" int __stdcall CreateLexora(ILexora** out) {
  if (!out) return 0;
  if (!g_lexora) g_lexora = new (std::nothrow) Lexora;
  *out = g_lexora;
  return g_lexora ? 1 : 0;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void*) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_module = instance;
    DisableThreadLibraryCalls(instance);
  } else if (reason == DLL_PROCESS_DETACH) {
    delete g_lexora;
    g_lexora = nullptr;
  }
  return TRUE;
}
