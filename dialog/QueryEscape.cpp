/*
 * Both escapers share one loop and differ only in the character width and the test for what stays
 * unescaped.
 */
#include "dialog/QueryEscape.h"

#include <cwctype>

namespace page {
namespace {

template <typename Char, typename Keep>
std::basic_string<Char> Escape(const std::basic_string<Char>& in, size_t capacity, Keep keep) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::basic_string<Char> out;
  size_t total = 0;
  for (Char c : in) {
    Char piece[3];
    size_t n = 1;
    const unsigned code = static_cast<unsigned>(static_cast<std::make_unsigned_t<Char>>(c));
    if (c == Char(' ')) {
      piece[0] = Char('+');
    } else if (keep(c, code)) {
      piece[0] = c;
    } else {
      piece[0] = Char('%');
      piece[1] = Char(kHex[(code >> 4) & 0xF]);
      piece[2] = Char(kHex[code & 0xF]);
      n = 3;
    }
    total += n;
    // The total already includes this piece, so output ends at capacity - 1 at most: with capacity
    // 4, "a&" gives "a", since 1 + 3 reaches 4.
    if (total >= capacity) break;
    out.append(piece, n);
  }
  return out;
}

bool IsAsciiAlnum(unsigned code) {
  return (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z');
}

}  // namespace

std::wstring EscapeQueryText(const std::wstring& text, size_t capacity) {
  // Keeping codes above 254 means only values that fit two hexadecimal digits reach the "%"
  // branch.
  return Escape(text, capacity, [](wchar_t c, unsigned code) { return std::iswalnum(c) || code > 254; });
}

std::string EscapeQueryBytes(const std::string& bytes, size_t capacity) {
  return Escape(bytes, capacity, [](char, unsigned code) { return IsAsciiAlnum(code); });
}

}  // namespace page
