#include "launcher/SystemCodePage.h"

#include <windows.h>

namespace unlatcher {

namespace {

std::wstring FromSystemCodePage(const std::string& bytes) {
  int length = ::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data(), int(bytes.size()), nullptr, 0);
  if (length <= 0) return {};
  std::wstring text(length, L'\0');
  ::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data(), int(bytes.size()), text.data(), length);
  return text;
}

}  // namespace

bool ToSystemCodePageExactly(const std::wstring& text, std::string* bytes) {
  bytes->clear();
  if (text.empty()) return true;
  // With UTF-8 as the system code page the conversion refuses both the flag and the used-default
  // out-parameter; there only the round trip below can tell a lost character.
  const bool utf8 = ::GetACP() == CP_UTF8;
  const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
  BOOL usedDefault = FALSE;
  BOOL* usedDefaultOut = utf8 ? nullptr : &usedDefault;

  int length = ::WideCharToMultiByte(CP_ACP, flags, text.data(), int(text.size()), nullptr, 0, nullptr,
                                     usedDefaultOut);
  if (length <= 0 || usedDefault) return false;
  std::string converted(length, '\0');
  if (::WideCharToMultiByte(CP_ACP, flags, text.data(), int(text.size()), converted.data(), length, nullptr,
                            usedDefaultOut) != length ||
      usedDefault)
    return false;
  // The flags are honoured differently across code pages and systems; reading the bytes back is the
  // one test that holds everywhere.
  if (FromSystemCodePage(converted) != text) return false;
  *bytes = std::move(converted);
  return true;
}

}  // namespace unlatcher
