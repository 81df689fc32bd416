#include "engine/EngineProperty.h"

#include <climits>

namespace engine {

// As wcstol reads base 10 (leading white space, a sign, digits; saturated at the int limits), without
// the locale work that made it the larger part of reading an entry.
int ParseDecimalText(const wchar_t* text) {
  if (!text) return 0;
  while (*text == L' ' || (*text >= L'\t' && *text <= L'\r')) ++text;
  const bool negative = *text == L'-';
  if (*text == L'-' || *text == L'+') ++text;
  // Nine digits always fit in 32 bits; 64-bit arithmetic, slow on this 32-bit target, only for more.
  unsigned small = 0;
  int digits = 0;
  for (; digits < 9 && *text >= L'0' && *text <= L'9'; ++text, ++digits) small = small * 10 + (*text - L'0');
  if (!(*text >= L'0' && *text <= L'9')) {
    const int value = static_cast<int>(small);  // below 10^9
    return negative ? -value : value;
  }
  long long value = small;
  for (; *text >= L'0' && *text <= L'9'; ++text) {
    value = value * 10 + (*text - L'0');
    if (value > 1LL << 32) break;  // far beyond the limits; the rest cannot bring it back
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace engine
