// Stand-in localisation module: one language at a time, chosen by "Lexora.ini" beside the module
// ([Language] Name=chs or Name=enu; Id= and CodePage= may be given, otherwise they follow from the
// name: chs 2052/936, enu 1033/1252). Without the file, or without a name in it, the user's interface
// language decides: Chinese gives chs, English enu, anything else chs. The suite's host writes that
// file from its language menu.
//
// A module's localised resource module lives in <base folder>\lang\<language name>\ under the
// module's own file name, or one folder deeper, in res\, for a language that brings its own
// configuration: the page reads its configuration two folders above its resource module, so a module
// in lang\enu\res\ reads lang\enu\config\, while one in lang\chs\ shares lang\config\ with the
// rest of the suite.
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

struct KnownLanguage {
  const wchar_t* name;
  int id;
  int codePage;
};

constexpr KnownLanguage kKnownLanguages[] = {
    {L"chs", 2052, 936},
    {L"enu", 1033, 1252},
};

// A name this module does not know keeps the Chinese numbers unless the settings give others.
Language Named(const std::wstring& name) {
  Language lang;
  lang.name = name;
  for (const KnownLanguage& known : kKnownLanguages) {
    if (_wcsicmp(known.name, name.c_str()) == 0) {
      lang.id = known.id;
      lang.codePage = known.codePage;
    }
  }
  return lang;
}

Language FromUserInterface() {
  return Named(PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_ENGLISH ? L"enu" : L"chs");
}

Language ReadLanguage() {
  std::wstring ini = ModuleFolder() + L"\\Lexora.ini";
  if (!FileExists(ini)) return FromUserInterface();
  wchar_t name[64] = {};
  GetPrivateProfileStringW(L"Language", L"Name", L"", name, 64, ini.c_str());
  if (!name[0]) return FromUserInterface();
  Language lang = Named(name);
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
  // The language id and kind are accepted as given: the answer is for the chosen language, and this
  // module knows one kind.
  int CONTRACT_CALL GetResourceModule(const wchar_t* modulePath, int, int, wchar_t* buffer, int capacity) override {
    if (buffer && capacity > 0) buffer[0] = 0;
    if (!modulePath || !*modulePath) return 0;
    std::wstring base = base_.empty() ? ModuleFolder() : base_;
    if (!base.empty() && base.back() != L'\\' && base.back() != L'/') base += L'\\';
    const std::wstring folder = base + L"lang\\" + Current().name + L"\\";
    const std::wstring file = FileNameOf(modulePath);
    for (const std::wstring& joined : {folder + L"res\\" + file, folder + file}) {
      // The base folder may arrive unresolved ("...\Brambix\..\"); answer with a clean path.
      wchar_t full[2048] = {};
      DWORD n = GetFullPathNameW(joined.c_str(), 2048, full, nullptr);
      if (n == 0 || n >= 2048) return 0;
      if (FileExists(full)) return CopyOut(full, buffer, capacity);
    }
    return 0;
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
