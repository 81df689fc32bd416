#pragma once
// The host's numbered texts, menu and message boxes, in the language chosen at start.
#include <windows.h>

#include <string>

void SetTextLanguage(LANGID language);

// A numbered text in the chosen language, or the Chinese one when it has no translation.
std::wstring Text(UINT id);
// The main menu in the chosen language.
HMENU LoadMainMenu();
// One message box of the host: the text under the program's title.
void ShowMessage(HWND owner, const std::wstring& text, UINT icon);
