#pragma once
// Where the page module finds the suite's sibling modules and how it reaches their objects. Every
// accessor yields null (or 0, or the answer 2 for message boxes) when the module or object is
// missing, so callers skip what the suite cannot provide.
#include <string>

#include "contracts/Lexora.h"
#include "contracts/OrvCommon.h"
#include "contracts/Skivra.h"

namespace services {

// Folders (no trailing backslash).
std::wstring ModuleFolder();          // folder of this module's own file
std::wstring SuiteFolder();           // the module folder's parent
std::wstring HostExecutablePath();    // full path of the host process's executable
std::wstring HostFolder();            // its folder

// UI kit (host folder\Skivra.dll, plain load, bound on first use, tried again while missing).
ISkivra* Kit();
ISkivra2* Kit2();
ISkivra3* Kit3();

// Common services (host folder\OrvCommon.dll, guarded load).
ICommonInstance* CommonInstance();
ICommonService* CommonService();
ICommonPaths* CommonPaths();
IHistoryManager* ProductHistoryManager();

// Language name and code page recorded by the first-use initialisation ("" and 936 until then).
const std::wstring& LanguageName();
int LanguageCodePage();
void SetLanguageName(const std::wstring& name);
void SetLanguageCodePage(int codePage);

// The kit's message boxes; 2 (Cancel) without the kit.
int KitMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, int style);
int KitMessageBoxButtons(HWND owner, const std::wstring& text, const std::wstring& caption,
                         int count, const KitButton* buttons, int style);
int KitMessageBoxMarked(HWND owner, const std::wstring& text, const std::wstring& caption,
                        int count, const KitButton* buttons, int style);

// A button record with its text cut to what the record holds.
KitButton MakeKitButton(int id, const std::wstring& text);

}  // namespace services
