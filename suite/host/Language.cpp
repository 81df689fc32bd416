/*
 * Maps each language to its stored values and keeps the choice in an ini file. ReadLanguage and
 * WriteLanguage both go through InfoOf, so a name is spelled in one place; LanguageFileFor builds
 * the path they take.
 */
#include "suite/host/Language.h"

#include <cwchar>

LanguageInfo InfoOf(Language language) {
  switch (language) {
    case Language::kChinese:
      return {L"chs", 2052, 936};
    case Language::kEnglish:
      return {L"enu", 1033, 1252};
    case Language::kUnset:
      break;
  }
  return {L"", 0, 0};
}

// From "C:\S\Page\P.dll" the folder is "C:\S\Page" and the result "C:\S\Lexora.ini".
std::wstring LanguageFileFor(const std::wstring& modulePath) {
  std::wstring folder = modulePath.substr(0, modulePath.find_last_of(L"\\/") + 1);
  if (!folder.empty()) folder.pop_back();
  size_t up = folder.find_last_of(L"\\/");
  std::wstring suite = up == std::wstring::npos ? L"." : folder.substr(0, up);
  return suite + L"\\Lexora.ini";
}

Language ReadLanguage(const std::wstring& file) {
  wchar_t name[16] = {};
  GetPrivateProfileStringW(L"Language", L"Name", L"", name, 16, file.c_str());
  // A missing file or key leaves name empty, which matches neither language; case is ignored, so
  // "ENU" counts as English.
  for (Language language : {Language::kChinese, Language::kEnglish})
    if (_wcsicmp(name, InfoOf(language).name) == 0) return language;
  return Language::kUnset;
}

bool WriteLanguage(const std::wstring& file, Language language) {
  LanguageInfo info = InfoOf(language);
  if (!*info.name) return false;
  const wchar_t* path = file.c_str();
  // The chain stops at the first failure, and keys written before it stay in the file.
  return WritePrivateProfileStringW(L"Language", L"Name", info.name, path) &&
         WritePrivateProfileStringW(L"Language", L"Id", std::to_wstring(info.id).c_str(), path) &&
         WritePrivateProfileStringW(L"Language", L"CodePage", std::to_wstring(info.codePage).c_str(), path);
}

// The host is a Chinese program: only a suite set to English gets the English texts.
LANGID ResourceLanguage(Language language) {
  return language == Language::kEnglish ? MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)
                                        : MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);
}
