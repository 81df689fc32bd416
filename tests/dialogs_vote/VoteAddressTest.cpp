// The vote page address: form encoding of the title with its budget, the filling of the configured
// format, and the id and language that follow.
#include <gtest/gtest.h>

#include <string>

#include "dialogs/VoteAddress.h"
#include "tests/dialogs_vote/VoteTestSupport.h"

namespace {

using dialogs::FormEncode;

std::wstring Encode(const std::wstring& text, int size = 518) {
  std::wstring out(static_cast<size_t>(size), L'#');
  const int n = FormEncode(text.c_str(), -1, out.data(), size);
  EXPECT_EQ(static_cast<size_t>(n), wcslen(out.c_str())) << "the result is the output's length";
  return out.c_str();
}

struct EncodeCase {
  const wchar_t* text;
  const wchar_t* encoded;
};

TEST(FormEncode, EncodesPieceByPiece) {
  const EncodeCase cases[] = {
      {L"Toolbar2024", L"Toolbar2024"},
      {L"插件助手", L"插件助手"},                    // ideographs count as letters
      {L"a b\xFF0C" L"c", L"a+b%FF0Cc"},            // blank, full-width comma
      {L"A&B=C?D#", L"A%26B%3DC%3FD%23"},           // nothing that could break the query stays
      {L"50%", L"50%25"},
      {L"\x3001", L"%3001"},                        // ideographic comma
      {L"\x00B7", L"%B7"},                          // at least two digits
      {L"\t\n", L"%09%0A"},
      {L"", L""},
  };
  for (const EncodeCase& c : cases) EXPECT_EQ(Encode(c.text), c.encoded) << votetest::Utf8(c.text);
}

TEST(FormEncode, StopsBeforeThePieceThatReachesTheSize) {
  // a, b, %26 make 5 characters; in a buffer of 6 the next piece would reach the size.
  EXPECT_EQ(Encode(L"ab&cd", 6), L"ab%26");
  // In a buffer of 5 the escape itself would reach it, and is dropped whole.
  EXPECT_EQ(Encode(L"ab&cd", 5), L"ab");
  EXPECT_EQ(Encode(L"x", 1), L"");
  EXPECT_EQ(Encode(L"\xFF0C", 5), L"");  // five characters do not fit in five
  EXPECT_EQ(Encode(L"\xFF0C", 6), L"%FF0C");
}

TEST(FormEncode, HonoursTheGivenLength) {
  wchar_t out[16];
  EXPECT_EQ(FormEncode(L"a&bcdef", 3, out, 16), 5);
  EXPECT_STREQ(out, L"a%26b");
}

TEST(FormEncode, SizeZeroGivesTheEstimate) {
  wchar_t untouched[4] = L"zzz";
  // 1 per blank, letter or digit, 3 per other character, plus 1.
  EXPECT_EQ(FormEncode(L"a b&\xFF0C", -1, untouched, 0), 1 + 1 + 1 + 3 + 3 + 1);
  EXPECT_STREQ(untouched, L"zzz");
  EXPECT_EQ(FormEncode(L"", -1, nullptr, 0), 1);
  EXPECT_EQ(FormEncode(L"abc", 2, nullptr, 0), 3);
}

TEST(VoteAddress, FillsTheFormatThenAddsIdAndLanguage) {
  const std::wstring format = L"http://vote.example/plugin/vote?name=%s";
  EXPECT_EQ(dialogs::BuildVoteAddress(format, L"Foo Bar", 42, L""),
            L"http://vote.example/plugin/vote?name=Foo+Bar&id=42&lang=chs");
  EXPECT_EQ(dialogs::BuildVoteAddress(format, L"Foo&Bar", 7, L"cht"),
            L"http://vote.example/plugin/vote?name=Foo%26Bar&id=7&lang=cht");
  // The id is unsigned, as the address format has it.
  EXPECT_EQ(dialogs::BuildVoteAddress(L"v?n=%s", L"x", static_cast<unsigned>(-1), L""),
            L"v?n=x&id=4294967295&lang=chs");
}

TEST(VoteAddress, NothingWhenTheFilledFormatIsEmpty) {
  EXPECT_EQ(dialogs::BuildVoteAddress(L"", L"Foo", 1, L""), L"");
  EXPECT_EQ(dialogs::BuildVoteAddress(L"%s", L"", 1, L""), L"");
}

TEST(VoteAddress, TitleBudgetCutsAtAWholePiece) {
  // 172 escapes fill 516 characters; the 173rd would reach 518.
  const std::wstring address = dialogs::BuildVoteAddress(L"n=%s", std::wstring(300, L'&'), 1, L"");
  std::wstring expected = L"n=";
  for (int i = 0; i < 172; ++i) expected += L"%26";
  EXPECT_EQ(address, expected + L"&id=1&lang=chs");
  // Plain letters: at most 517 of them.
  EXPECT_EQ(dialogs::BuildVoteAddress(L"%s", std::wstring(600, L'a'), 1, L""),
            std::wstring(517, L'a') + L"&id=1&lang=chs");
}

TEST(VoteAddress, ConfiguredFormatIsFilledNotFormatted) {
  // The format's own escapes, a second "%s" and stray conversions stay as written; the title's
  // per-cent signs are its own.
  EXPECT_EQ(dialogs::BuildVoteAddress(L"http://v.example/vote?c=%E4%B8%AD&name=%s&x=%s%n%d", L"a%b", 5, L""),
            L"http://v.example/vote?c=%E4%B8%AD&name=a%25b&x=%s%n%d&id=5&lang=chs");
  EXPECT_EQ(dialogs::BuildVoteAddress(L"100%%?q=%s", L"X", 1, L"en"), L"100%?q=X&id=1&lang=en");
}

}  // namespace
