/*
 * Turns a plug-in title into the vote page address: the title is encoded into a fixed buffer, so
 * an overlong one is shortened rather than refused, then set into the configured format and
 * followed by number and language.
 */
#include "dialogs/VoteAddress.h"

#include <cwctype>
#include <cwchar>

#include "framework/Text.h"

namespace dialogs {
namespace {

// "%%%2.2X" of a 16-bit code: a per-cent sign and at least two upper-case hexadecimal digits.
int EscapePiece(unsigned code, wchar_t* piece) {
  static constexpr wchar_t kHex[] = L"0123456789ABCDEF";
  // A third or fourth digit is added only while higher bits remain: 0x26 gives "%26", 0x20AC gives
  // "%20AC".
  int digits = 2;
  while (digits < 4 && (code >> (4 * digits)) != 0) ++digits;
  piece[0] = L'%';
  for (int i = 0; i < digits; ++i) piece[1 + i] = kHex[(code >> (4 * (digits - 1 - i))) & 0xF];
  return 1 + digits;
}

}  // namespace

int FormEncode(const wchar_t* text, int length, wchar_t* out, int size) {
  const size_t count = !text ? 0 : length < 0 ? wcslen(text) : static_cast<size_t>(length);
  if (size <= 0 || !out) {
    int estimate = 1;
    for (size_t i = 0; i < count; ++i) estimate += (text[i] == L' ' || std::iswalnum(text[i])) ? 1 : 3;
    return estimate;
  }
  int written = 0;
  for (size_t i = 0; i < count; ++i) {
    const wchar_t c = text[i];
    wchar_t piece[8];
    int n = 1;
    if (c == L' ') {
      piece[0] = L'+';
    } else if (std::iswalnum(c)) {
      piece[0] = c;
    } else {
      n = EscapePiece(static_cast<unsigned short>(c), piece);
    }
    // The >= keeps one place for the terminator: with size 4, "a&" yields "a", because 1 + 3
    // reaches 4.
    if (written + n >= size) break;
    wmemcpy(out + written, piece, n);
    written += n;
  }
  out[written] = L'\0';
  return written;
}

std::wstring VoteLanguage(const std::wstring& languageName) {
  return languageName.empty() ? std::wstring(L"chs") : languageName;
}

std::wstring BuildVoteAddress(const std::wstring& format, const std::wstring& title, unsigned legacyId,
                              const std::wstring& languageName) {
  wchar_t encoded[kVoteTitleCapacity];
  FormEncode(title.c_str(), static_cast<int>(title.size()), encoded, kVoteTitleCapacity);
  std::wstring address = fw::FillFormat(format, {encoded});
  // Tested before the suffix is added, so an empty fill does not come back as a bare "&id=" tail.
  if (address.empty()) return address;
  return address + fw::Format(L"&id=%u&lang=%s", legacyId, VoteLanguage(languageName).c_str());
}

}  // namespace dialogs
