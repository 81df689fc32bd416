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

// Joins a relative path to a folder and resolves its "." and ".." components, as the platform's
// path joining does (a ".." never climbs above the drive or share).
std::wstring JoinPath(const std::wstring& folder, const std::wstring& relative);
// The path without its last component (and without the backslash before it).
std::wstring ParentOf(const std::wstring& path);
// Full path of a module's file; empty when it cannot be read.
std::wstring ModuleFilePath(HMODULE module);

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

// A text setting of the suite (REG_SZ under HKLM\SOFTWARE\Tessaly\OrvScan); empty when unset.
std::wstring SuiteSetting(const wchar_t* name);

// Tests only: makes Kit() answer `kit` instead of binding Skivra.dll (null: bind normally again).
void SetKitForTesting(ISkivra* kit);

}  // namespace services
