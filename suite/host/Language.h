#pragma once
// The suite's interface language, a setting of the localisation module: "Lexora.ini" beside
// Lexora.dll, [Language] Name=chs|enu, Id=2052|1033, CodePage=936|1252. The host writes it from its
// menu; the localisation module reads it when the suite starts.
#include <windows.h>

#include <string>

enum class Language { kUnset, kChinese, kEnglish };

struct LanguageInfo {
  const wchar_t* name;
  int id;
  int codePage;
};

// Name, language id and code page written for a language (kUnset has none).
LanguageInfo InfoOf(Language language);

// "Lexora.ini" beside the localisation module that the page module at `modulePath` loads: in the
// folder above the page module's own.
std::wstring LanguageFileFor(const std::wstring& modulePath);

// The language that the file names; kUnset when it names none that the suite has.
Language ReadLanguage(const std::wstring& file);
// Writes all three keys; false when the file could not be written.
bool WriteLanguage(const std::wstring& file, Language language);

// The language of the host's own texts and menu.
LANGID ResourceLanguage(Language language);
