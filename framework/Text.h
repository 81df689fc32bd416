#pragma once
// Text helpers used everywhere: printf-style wide formatting and numbered texts of the current
// resource module.
#include <windows.h>
#include <initializer_list>
#include <string>

namespace fw {

// printf-style formatting into a std::wstring (no length limit).
std::wstring Format(const wchar_t* format, ...);
std::wstring FormatV(const wchar_t* format, va_list args);

// One value that FillFormat puts into a text: a number or a text.
class FormatValue {
 public:
  FormatValue(int number) : number_(number) {}
  FormatValue(const wchar_t* text) : text_(text ? text : L""), isText_(true) {}
  FormatValue(const std::wstring& text) : text_(text), isText_(true) {}
  bool IsText() const { return isText_; }
  int Number() const { return number_; }
  const std::wstring& Text() const { return text_; }

 private:
  int number_ = 0;
  std::wstring text_;
  bool isText_ = false;
};

// Fills a text that does not come from this program's own code (the UI configuration, an address)
// with values: the number placeholders "%d", "%i" and "%u" take the number values in order, and "%s"
// the text values in order; "%%" gives "%". A placeholder left without a value stays as written, and
// so does every other per-cent sequence ("%20", "%n", ...). Such a text is never given to a
// printf-style formatter: whatever it holds, it reads only the values given here.
std::wstring FillFormat(const std::wstring& text, std::initializer_list<FormatValue> values);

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
