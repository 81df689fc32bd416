// The inline marks: parsing into lines of runs, and how the runs lay out.
#include <gtest/gtest.h>

#include "suite/skivra/MarkedText.h"
#include "tests/skivra/KitFixture.h"

using skivra::MarkedText;
using skivra::ParseMarks;
using skivra::StripMarks;
using skivra::TextStyle;

namespace {

// Covers the marks at two levels: ParseMarks turns a string into lines of styled runs, and
// MarkedText measures, wraps and draws such lines. A mark stands between [.] and [/.] and holds
// name=value pairs separated by semicolons; its style stays in force, over line breaks too, until
// a later mark changes it. The tests call Layout first and only then read LaidOutTexts or call
// Draw. Sizes are compared with each other or with a wrap width instead of exact pixel counts.
const wchar_t kText53[] =
    L"[.]bold=true;size=10[/.]部分项目可能需要系统管理员权限方可修复！\r\n[.]bold=false;size=9;[/.]"
    L"您目前以非管理员账户登陆系统，部分项目可能需要系统管理员权\r\n限才可以修复。如果您发现有些项目始终不能修复成功，"
    L"请使用管\r\n理员账户登陆系统并重试";

TEST(Marks, TheNonAdministratorNotice) {
  auto lines = ParseMarks(kText53);
  ASSERT_EQ(lines.size(), 4u);
  ASSERT_EQ(lines[0].runs.size(), 1u);
  EXPECT_EQ(lines[0].runs[0].text, L"部分项目可能需要系统管理员权限方可修复！");
  EXPECT_EQ(lines[0].runs[0].style, (TextStyle{true, 10}));
  for (size_t i = 1; i < 4; ++i) {
    ASSERT_EQ(lines[i].runs.size(), 1u);
    EXPECT_EQ(lines[i].runs[0].style, (TextStyle{false, 9}));
  }
  EXPECT_EQ(lines[3].runs[0].text, L"理员账户登陆系统并重试");
  EXPECT_EQ(StripMarks(kText53),
            L"部分项目可能需要系统管理员权限方可修复！\r\n您目前以非管理员账户登陆系统，部分项目可能需要系统管理员权\r\n"
            L"限才可以修复。如果您发现有些项目始终不能修复成功，请使用管\r\n理员账户登陆系统并重试");
}

struct RunExpectation {
  std::wstring text;
  TextStyle style;
};
struct MarksCase {
  const wchar_t* markup;
  // One inner list for each line and one entry for each run. Empty text, or a mark with nothing
  // after it, still expects one line, which has no runs.
  std::vector<std::vector<RunExpectation>> lines;
};

TEST(Marks, Cases) {
  // Unmarked text is normal weight at size 9. Unknown names and values that are out of range, such
  // as size 200 or -3, leave the style alone, and a mark that is not closed stays as text. "\r\n"
  // is one break and a lone "\r" or "\n" one each, so "a\r\nb\nc\rd" gives four lines.
  // Neighbouring runs of equal style merge into one, "ab".
  const MarksCase cases[] = {
      {L"plain", {{{L"plain", {false, 9}}}}},
      {L"", {{}}},
      {L"[.]bold=true[/.]", {{}}},
      {L"a[.]bold=true[/.]b[.]size=12[/.]c", {{{L"a", {false, 9}}, {L"b", {true, 9}}, {L"c", {true, 12}}}}},
      {L"[.] BOLD = True ; size = 14 ;[/.]x", {{{L"x", {true, 14}}}}},
      {L"[.]size=200;bold=maybe[/.]x", {{{L"x", {false, 9}}}}},
      {L"[.]size=-3;colour=red[/.]x", {{{L"x", {false, 9}}}}},
      {L"a[.]bold=true", {{{L"a[.]bold=true", {false, 9}}}}},
      {L"x[/.]y", {{{L"x[/.]y", {false, 9}}}}},
      {L"a\r\nb\nc\rd", {{{L"a", {false, 9}}}, {{L"b", {false, 9}}}, {{L"c", {false, 9}}}, {{L"d", {false, 9}}}}},
      {L"a\r\n\r\nb", {{{L"a", {false, 9}}}, {}, {{L"b", {false, 9}}}}},
      {L"[.]bold=true[/.]a[.]bold=true[/.]b", {{{L"ab", {true, 9}}}}},
  };
  for (const MarksCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    auto lines = ParseMarks(c.markup);
    // The counts must agree before anything is indexed, so these checks stop the test instead of
    // letting the loops read past the end.
    ASSERT_EQ(lines.size(), c.lines.size());
    for (size_t l = 0; l < lines.size(); ++l) {
      ASSERT_EQ(lines[l].runs.size(), c.lines[l].size());
      for (size_t r = 0; r < lines[l].runs.size(); ++r) {
        EXPECT_EQ(lines[l].runs[r].text, c.lines[l][r].text);
        EXPECT_EQ(lines[l].runs[r].style, c.lines[l][r].style);
      }
    }
  }
}

TEST(MarkedText, BoldIsWiderAndLargerIsTaller) {
  kittest::Dib dib(10, 10);
  // A width of 0 means no wrapping, so the size is that of the text with its own line breaks only.
  SIZE plain = MarkedText::FromMarkup(L"清理插件").Layout(dib.dc(), 0);
  SIZE bold = MarkedText::FromMarkup(L"[.]bold=true[/.]清理插件").Layout(dib.dc(), 0);
  SIZE large = MarkedText::FromMarkup(L"[.]size=16[/.]清理插件").Layout(dib.dc(), 0);
  EXPECT_GT(plain.cx, 0);
  EXPECT_GT(bold.cx, plain.cx);
  EXPECT_GT(large.cx, plain.cx);
  EXPECT_GT(large.cy, plain.cy);
  SIZE two = MarkedText::FromMarkup(L"清理\r\n插件").Layout(dib.dc(), 0);
  EXPECT_GE(two.cy, 2 * plain.cy);
}

TEST(MarkedText, LongLinesWrapAtTheWidth) {
  kittest::Dib dib(10, 10);
  MarkedText text = MarkedText::FromMarkup(kText53);
  SIZE unwrapped = text.Layout(dib.dc(), 0);
  SIZE wrapped = text.Layout(dib.dc(), 150);
  EXPECT_GT(unwrapped.cx, 150);
  EXPECT_LE(wrapped.cx, 150);
  EXPECT_GT(wrapped.cy, unwrapped.cy);
}

// English wraps between words; Chinese, which has no spaces, between any two characters.
TEST(MarkedText, WrapsBetweenWordsWhereThereAreSpaces) {
  kittest::Dib dib(10, 10);
  const std::wstring words =
      L"Cleaning needs Windows Explorer to be restarted. Please save your work first so that nothing is lost.";
  MarkedText text = MarkedText::FromPlain(words);
  SIZE one = text.Layout(dib.dc(), 0);
  // No line may be wider than a third of the whole, so the text has to spread over about three
  // lines or more.
  SIZE wrapped = text.Layout(dib.dc(), one.cx / 3);
  EXPECT_LE(wrapped.cx, one.cx / 3);
  std::vector<std::wstring> lines = text.LaidOutTexts();
  ASSERT_GE(lines.size(), 3u);
  std::wstring joined;
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE("line " + std::to_string(i));
    const std::wstring& line = lines[i];
    ASSERT_FALSE(line.empty());
    EXPECT_NE(line.front(), L' ');
    EXPECT_NE(line.back(), L' ');
    // The space at a break belongs to neither line, so joining the lines with one space must give
    // the original back. A word cut in two would gain a space here.
    joined += (joined.empty() ? L"" : L" ") + line;
  }
  EXPECT_EQ(joined, words) << "a word was split or a space lost";

  MarkedText chinese = MarkedText::FromPlain(L"清理时需要重启资源管理器，请先保存相关数据");
  SIZE whole = chinese.Layout(dib.dc(), 0);
  // A new Layout replaces the previous result. No spaces were dropped at these breaks, so the
  // lines are joined without any.
  chinese.Layout(dib.dc(), whole.cx / 2);
  std::wstring rejoined;
  for (const std::wstring& line : chinese.LaidOutTexts()) rejoined += line;
  EXPECT_EQ(rejoined, L"清理时需要重启资源管理器，请先保存相关数据");
  EXPECT_GE(chinese.LaidOutTexts().size(), 2u);
}

TEST(MarkedText, PlainTextKeepsItsBrackets) {
  MarkedText text = MarkedText::FromPlain(L"[.]bold=true[/.]x\r\ny");
  // Plain text still breaks at "\r\n"; only the marks lose their meaning.
  ASSERT_EQ(text.lines().size(), 2u);
  EXPECT_EQ(text.lines()[0].runs[0].text, L"[.]bold=true[/.]x");
}

TEST(MarkedText, DrawsRunsInsideTheRectangleOnly) {
  kittest::Dib dib(200, 40);
  MarkedText text = MarkedText::FromMarkup(L"[.]bold=true[/.]部分项目[.]bold=false[/.]可能需要");
  SIZE size = text.Layout(dib.dc(), 0);
  // Exactly the measured size, set off from the corner by 10, 5. Ink outside it would mean that
  // measuring and drawing disagree, and the offset makes a spill to the left or top visible.
  RECT area{10, 5, 10 + size.cx, 5 + size.cy};
  text.Draw(dib.dc(), area);
  RECT ink = dib.BoundsOfOther(RGB(255, 255, 255));
  ASSERT_FALSE(IsRectEmpty(&ink));
  EXPECT_GE(ink.left, area.left);
  EXPECT_LE(ink.right, area.right);
  EXPECT_GE(ink.top, area.top);
  EXPECT_LE(ink.bottom, area.bottom);
}

}  // namespace
