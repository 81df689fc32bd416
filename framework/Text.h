#pragma once
// Text helpers used everywhere: printf-style wide formatting and numbered texts of the current
// resource module.
#include <windows.h>
#include <string>

namespace fw {

// printf-style formatting into a std::wstring (no length limit).
std::wstring Format(const wchar_t* format, ...);
std::wstring FormatV(const wchar_t* format, va_list args);

// Narrow (ANSI/byte) counterpart, for the few texts that travel as bytes.
std::string FormatA(const char* format, ...);

// Numbered text from the string table of a module (the current resource module when null);
// empty when there is none.
std::wstring LoadText(UINT id, HINSTANCE module = nullptr);

// Numbered text used as a printf format.
std::wstring FormatText(UINT id, ...);

// Conversions between UTF-16 and a code page.
std::string ToCodePage(const std::wstring& text, UINT codePage);
std::wstring FromCodePage(const std::string& text, UINT codePage);
inline std::string ToUtf8(const std::wstring& text) { return ToCodePage(text, CP_UTF8); }

// Window text of any window, any length.
std::wstring GetWindowTextString(HWND window);

// Redraws a window at once: invalidate with erase, then update now.
void RedrawNow(HWND window);

}  // namespace fw
