#pragma once
// Escaping of the texts that go into web addresses. A piece is never cut: escaping stops before
// the first piece that would bring the output to `capacity` characters.
#include <string>

namespace page {

// A blank gives "+", a letter or digit (the platform's wide test) or any code above 254 stays,
// every other character gives "%" and two upper-case hexadecimal digits.
std::wstring EscapeQueryText(const std::wstring& text, size_t capacity);

// The same per byte: a blank gives "+", an ASCII letter or digit stays, every other byte
// (each byte of a multi-byte character too) gives "%" and two upper-case hexadecimal digits.
std::string EscapeQueryBytes(const std::string& bytes, size_t capacity);

}  // namespace page
