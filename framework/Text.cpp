/*
 * Builds strings from formats, string-table resources, code-page conversions and window captions.
 * The printf-style formatters and the converters work in two passes: measure, then fill a buffer
 * of that size. Their failures come back as an empty string, which a caller cannot tell from an
 * empty result. FillFormat reads its text itself instead of passing it on to printf.
 */
#include "framework/Text.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "framework/ModuleState.h"

namespace fw {

std::wstring FormatV(const wchar_t* format, va_list args) {
  if (!format) return {};
  // The measuring pass uses up the list it reads, so it gets a copy and args stays fresh for the
  // writing pass.
  va_list probe;
  va_copy(probe, args);
  int n = _vscwprintf(format, probe);
  va_end(probe);
  if (n <= 0) return {};
  // One extra place takes the terminator and is cut off again below: "%d of %d" with 3 and 12
  // measures 7, gets 8 and ends at 7.
  std::wstring out(static_cast<size_t>(n) + 1, L'\0');
  _vsnwprintf(out.data(), out.size(), format, args);
  out.resize(static_cast<size_t>(n));
  return out;
}

std::wstring Format(const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  std::wstring out = FormatV(format, args);
  va_end(args);
  return out;
}

namespace {

// The values of one kind, taken in order.
class ValueCursor {
 public:
  // Keeps pointers into the caller's list, so a cursor must not outlive the call that received the
  // list.
  ValueCursor(std::initializer_list<FormatValue> values, bool texts) : next_(values.begin()), end_(values.end()), texts_(texts) {}
  const FormatValue* Take() {
    while (next_ != end_ && next_->IsText() != texts_) ++next_;
    return next_ != end_ ? next_++ : nullptr;
  }

 private:
  const FormatValue* next_;
  const FormatValue* end_;
  bool texts_;
};

}  // namespace

// Numbers and texts advance separately, so their order relative to each other does not matter: "%s
// %d/%d" with the values 3 and "A" gives "A 3/%d".
std::wstring FillFormat(const std::wstring& text, std::initializer_list<FormatValue> values) {
  ValueCursor numbers(values, false), texts(values, true);
  std::wstring out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Stays zero for an ordinary character and for a "%" at the very end; both are copied as they
    // are.
    const wchar_t kind = text[i] == L'%' && i + 1 < text.size() ? text[i + 1] : L'\0';
    const bool number = kind == L'd' || kind == L'i' || kind == L'u';
    if (kind == L'%') {
      out += L'%';
    } else if (number || kind == L's') {
      const FormatValue* value = number ? numbers.Take() : texts.Take();
      if (!value)
        out.append(text, i, 2);
      else if (!number)
        out += value->Text();
      else
        out += kind == L'u' ? std::to_wstring(static_cast<unsigned>(value->Number())) : std::to_wstring(value->Number());
    } else {
      out += text[i];
      continue;
    }
    // Steps over the second character of the pair, so "%%d" gives "%d" and its "d" is not read as
    // a placeholder.
    ++i;
  }
  return out;
}

std::string FormatA(const char* format, ...) {
  if (!format) return {};
  va_list args, probe;
  va_start(args, format);
  va_copy(probe, args);
  int n = _vscprintf(format, probe);
  va_end(probe);
  std::string out;
  if (n > 0) {
    out.assign(static_cast<size_t>(n) + 1, '\0');
    _vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<size_t>(n));
  }
  va_end(args);
  return out;
}

std::wstring LoadText(UINT id, HINSTANCE module) {
  if (!module) module = CurrentResourceModule();
  const wchar_t* text = nullptr;
  // With a zero capacity LoadStringW hands out a pointer into the resource itself.
  int n = ::LoadStringW(module, id, reinterpret_cast<wchar_t*>(&text), 0);
  if (n <= 0 || !text) return {};
  // Entries of a string table are stored with a length and need not end in a zero, so the copy
  // goes by n.
  return std::wstring(text, static_cast<size_t>(n));
}

std::wstring FormatText(UINT id, ...) {
  std::wstring format = LoadText(id);
  va_list args;
  va_start(args, id);
  std::wstring out = FormatV(format.c_str(), args);
  va_end(args);
  return out;
}

std::string ToCodePage(const std::wstring& text, UINT codePage) {
  // The conversion call treats a length of 0 as an error, so empty text is answered here.
  if (text.empty()) return {};
  int n = ::WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                nullptr, nullptr);
  std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0)
    ::WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                          nullptr, nullptr);
  return out;
}

std::wstring FromCodePage(const std::string& text, UINT codePage) {
  if (text.empty()) return {};
  int n = ::MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0)
    ::MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

std::wstring GetWindowTextString(HWND window) {
  int n = ::GetWindowTextLengthW(window);
  if (n <= 0) return {};
  std::wstring out(static_cast<size_t>(n) + 1, L'\0');
  n = ::GetWindowTextW(window, out.data(), n + 1);
  // The length asked for first may exceed the real one, so the count actually copied decides.
  out.resize(static_cast<size_t>(n > 0 ? n : 0));
  return out;
}

void RedrawNow(HWND window) {
  // InvalidateRect takes a null window as a request to repaint all windows, so that case must stop
  // here.
  if (!::IsWindow(window)) return;
  ::InvalidateRect(window, nullptr, TRUE);
  ::UpdateWindow(window);
}

}  // namespace fw
