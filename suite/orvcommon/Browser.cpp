// Addresses go to the shell's handler for their scheme, which puts them into the browser's command
// line (for example `"browser.exe" "%1"`). Only web addresses are accepted, so that a path or another
// scheme never starts a program, and every character that could close the quoted argument or start
// another one is escaped; none of them may stand unescaped in an address anyway.
#include <windows.h>
#include <shellapi.h>

#include <cwchar>

#include "suite/orvcommon/Actions.h"

namespace orv {
namespace {

bool StartsWithNoCase(const std::wstring& text, const wchar_t* prefix) {
  size_t n = wcslen(prefix);
  return text.size() >= n && _wcsnicmp(text.c_str(), prefix, n) == 0;
}

bool MustEscape(wchar_t c) { return c == L' ' || wcschr(L"\"<>\\^`{|}", c) != nullptr; }

}  // namespace

std::wstring BrowserAddress(const std::wstring& address) {
  size_t hostStart = 0;
  if (StartsWithNoCase(address, L"http://")) {
    hostStart = 7;
  } else if (StartsWithNoCase(address, L"https://")) {
    hostStart = 8;
  } else {
    return {};
  }
  if (address.size() == hostStart || wcschr(L"/?#:@", address[hostStart])) return {};
  std::wstring safe;
  for (wchar_t c : address) {
    if (c < 0x20 || c == 0x7F) return {};
    if (MustEscape(c)) {
      wchar_t escaped[4];
      swprintf(escaped, 4, L"%%%02X", static_cast<unsigned>(c));
      safe += escaped;
    } else {
      safe += c;
    }
  }
  return safe;
}

bool OpenInBrowser(const std::wstring& address) {
  std::wstring safe = BrowserAddress(address);
  if (safe.empty()) return false;
  HINSTANCE result = ShellExecuteW(nullptr, L"open", safe.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  return reinterpret_cast<INT_PTR>(result) > 32;
}

}  // namespace orv
