#pragma once
// The address of the vote page for one plug-in: the configured format filled with the form-encoded
// title, followed by the plug-in's number and the module's language. Nothing else goes into it.
#include <string>

namespace dialogs {

// Capacity, in characters with the terminator, of the encoded title.
inline constexpr int kVoteTitleCapacity = 518;

// Form-encodes `length` characters of `text` (-1: up to its terminator) into `out` of `size`
// characters: a blank becomes "+", a letter or digit of the platform's wide classification
// (ideographs count as letters) stays, any other character becomes "%" and its 16-bit code in
// upper-case hexadecimal of at least two digits. Output stops before the piece that would reach
// `size`, so it is never cut inside a piece and always terminated; the result is its length.
// With size 0 nothing is written and the result is the estimate: 1 per blank, letter or digit,
// 3 per other character, plus 1.
int FormEncode(const wchar_t* text, int length, wchar_t* out, int size);

// "chs" unless the localisation named another language.
std::wstring VoteLanguage(const std::wstring& languageName);

// The vote page address: the configured format filled (fw::FillFormat) with the encoded title; empty
// when the filled format is empty.
std::wstring BuildVoteAddress(const std::wstring& format, const std::wstring& title, unsigned legacyId,
                              const std::wstring& languageName);

}  // namespace dialogs
