#include "engine/EngineProperty.h"

#include <cwchar>

namespace engine {

int ParseDecimal(const std::wstring& text) {
  return static_cast<int>(std::wcstol(text.c_str(), nullptr, 10));
}

void CopyToField(wchar_t (&field)[kTextCapacity], const wchar_t* text) {
  size_t n = 0;
  if (text)
    for (; n < kTextCapacity - 1 && text[n]; ++n) field[n] = text[n];
  field[n] = L'\0';
}

}  // namespace engine
