// Escaping of titles for the review and web-search addresses.
#include <gtest/gtest.h>

#include "dialog/QueryEscape.h"
#include "framework/Text.h"

namespace {

using page::EscapeQueryBytes;
using page::EscapeQueryText;

TEST(QueryEscape, TextKeepsLettersDigitsAndWideCharacters) {
  const struct {
    const wchar_t* in;
    const wchar_t* out;
  } cases[] = {
      {L"abc123", L"abc123"},
      {L"a b", L"a+b"},
      {L"a&b=c", L"a%26b%3Dc"},
      {L"中文 插件", L"中文+插件"},   // codes above 254 stay as they are
      {L"100%", L"100%25"},
      {L"\u00FE\u00FF", L"\u00FE\u00FF"},  // letters by the wide test
      {L"", L""},
  };
  for (const auto& c : cases) EXPECT_EQ(EscapeQueryText(c.in, 259), c.out) << fw::ToUtf8(c.in);
}

TEST(QueryEscape, BytesEscapeEveryByteOfAMultiByteCharacter) {
  const std::string gbk = fw::ToCodePage(L"中 &", 936);
  EXPECT_EQ(EscapeQueryBytes(gbk, 1040), "%D6%D0+%26");
  EXPECT_EQ(EscapeQueryBytes("Tool Bar9", 1040), "Tool+Bar9");
}

// The output holds fewer characters than the capacity and is never cut inside a piece.
TEST(QueryEscape, StopsBeforeThePieceThatReachesTheCapacity) {
  EXPECT_EQ(EscapeQueryText(L"abcd", 4), L"abc");
  EXPECT_EQ(EscapeQueryText(L"ab&", 5), L"ab");     // "%26" would make 5
  EXPECT_EQ(EscapeQueryText(L"ab&", 6), L"ab%26");
  EXPECT_EQ(EscapeQueryBytes("a&&", 7), "a%26");
  std::wstring longTitle(400, L'&');
  std::wstring escaped = EscapeQueryText(longTitle, 259);
  EXPECT_LT(escaped.size(), 259u);
  EXPECT_EQ(escaped.size() % 3, 0u);
}

}  // namespace
