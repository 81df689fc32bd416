// The rules that turn an engine entry into a PluginItem.
#include <gtest/gtest.h>

#include <climits>
#include <cwchar>
#include <iterator>
#include <string>

#include "engine/EngineProperty.h"
#include "engine/PluginItem.h"
#include "tests/engine/fakes/FakeEngine.h"

namespace {

// From 0 up the rating is n / 10, held between 6.0 and 10.0: 75 gives 7.5, while 30 is lifted to
// 6.0 and 150 is held at 10.0. The negative cases fit 10 + n / 10, capped at 5.9: -50 gives 5.0,
// and -30 would give 7.0 but stays at 5.9. Negative scores therefore never reach the 6.0 where the
// others start.
TEST(ScoreMapping, MapsLegacyScoresOntoTheShownRating) {
  struct Case {
    int n;
    float expected;
  } cases[] = {{0, 6.0f},    {30, 6.0f},  {59, 6.0f},   {60, 6.0f},  {75, 7.5f},  {100, 10.0f}, {150, 10.0f},
               {-30, 5.9f},  {-40, 5.9f}, {-41, 5.9f},  {-50, 5.0f}, {-100, 0.0f}, {-250, 0.00001f}};
  for (const Case& c : cases) EXPECT_NEAR(c.expected, engine::ScoreFromLegacy(c.n), 1e-5) << "n = " << c.n;
}

TEST(PluginItemFromEntry, ReadsEveryField) {
  fake::Entry entry(L"Toolbar X");
  entry.props.Set(L"Sort", L"toolbar");
  entry.props.Set(L"LegacyScore", L"-30");
  entry.props.Set(L"IsVotable", L"0");
  entry.props.Set(L"Company", L"Maker Ltd|signed|extra");
  entry.props.Set(L"Description", L"Adds a bar");
  entry.props.Set(L"LegacyID", L"347");
  entry.props.Set(L"CleanType", L"2");

  const PluginItem item = PluginItem::FromEntry(&entry);
  EXPECT_EQ(kCategoryPlain, item.category);
  EXPECT_EQ(L"Toolbar X", item.title);
  EXPECT_EQ(L"toolbar", item.sort);
  EXPECT_NEAR(5.9f, item.score, 1e-5);
  // The fraction is the rating over ten: a legacy score of -30 gives 5.9 and so 0.59.
  EXPECT_NEAR(0.59f, item.scoreFraction, 1e-5);
  EXPECT_EQ(0, item.votable);
  EXPECT_EQ(L"Maker Ltd", item.company);
  EXPECT_EQ(L"Adds a bar", item.description);
  EXPECT_EQ(347, item.legacyId);
  EXPECT_EQ(kAdviceCleanable, item.cleanAdvice);
  EXPECT_TRUE(item.trustTime.empty());
  // The record holds the entry's address and not a copy, so the pointer is of use only while the
  // entry lives.
  EXPECT_EQ(&entry, item.entry);
  EXPECT_EQ(nullptr, item.safeEntry);
}

TEST(PluginItemFromEntry, AbsentPropertiesGiveTheEmptyValues) {
  fake::Entry entry;
  const PluginItem item = PluginItem::FromEntry(&entry);
  EXPECT_EQ(kCategoryPlain, item.category);
  EXPECT_TRUE(item.title.empty() && item.sort.empty() && item.company.empty() && item.description.empty());
  EXPECT_EQ(0.0f, item.score);  // no "LegacyScore": 0, not the 6.0 of a score of 0
  EXPECT_EQ(0.0f, item.scoreFraction);
  EXPECT_EQ(1, item.votable);
  EXPECT_EQ(0, item.legacyId);
  EXPECT_EQ(kAdviceKeep, item.cleanAdvice);

  // No entry at all is told apart from an entry without properties: the first gives the empty
  // category and advice, the second a plain item with the advice to keep it.
  const PluginItem empty = PluginItem::FromEntry(nullptr);
  EXPECT_EQ(kCategoryEmpty, empty.category);
  EXPECT_EQ(kAdviceEmpty, empty.cleanAdvice);
}

// Only the text before the first bar is kept, so a leading bar gives an empty company and anything
// after a second bar is lost too.
TEST(PluginItemFromEntry, CompanyStopsAtTheFirstBar) {
  struct Case {
    const wchar_t* company;
    const wchar_t* expected;
  } cases[] = {{L"A|B", L"A"}, {L"|B", L""}, {L"A", L"A"}, {L"A||", L"A"}, {L"", L""}};
  for (const Case& c : cases) {
    fake::Entry entry;
    entry.props.Set(L"Company", c.company);
    EXPECT_EQ(c.expected, PluginItem::FromEntry(&entry).company);
  }
}

TEST(PluginItemFromEntry, ARefilledRecordHoldsOnlyTheNewEntrysTexts) {
  // Longer, shorter, and equally long texts than the record held, over the same record.
  const wchar_t* titles[] = {L"Mid title", L"A much longer title than before", L"Tiny", L"", L"Four", L"Mid title x"};
  const wchar_t* companies[] = {L"Maker|x", L"A|", L"Much Longer Maker Name|y|z", L"|lead", L"Plain", L"M"};
  // Declared outside the loop so that each round writes over the texts of the one before. A
  // remainder of a longer title would show up when "Tiny" follows it.
  PluginItem item;
  for (size_t i = 0; i < std::size(titles); ++i) {
    fake::Entry entry(titles[i]);
    entry.props.Set(L"Company", companies[i]);
    item.AssignFromEntry(&entry);
    const std::wstring company = companies[i];
    EXPECT_EQ(titles[i], item.title) << i;
    // With no bar, find returns npos and substr keeps the whole text, so "Plain" is expected
    // unchanged, while "|lead" is expected to be empty.
    EXPECT_EQ(company.substr(0, company.find(L'|')), item.company) << i;
    // wcslen stops at the first terminator, so this catches one that is misplaced inside the text,
    // as a reader of the raw pointer would meet it.
    EXPECT_EQ(std::wcslen(titles[i]), std::wcslen(item.title.c_str())) << i << ": terminated where it ends";
  }
}

// Leading space and a sign are accepted, reading stops at the first character that is not a digit
// ("12x" gives 12), and text without a number gives 0. Values out of range are held at the limits
// and do not wrap: 2147483648 gives INT_MAX. Ten digits may or may not fit, so the cases include
// 1234567890 as well as both sides of the upper limit.
TEST(ParseDecimal, ReadsAsTheLibraryReadsBaseTen) {
  struct Case {
    const wchar_t* text;
    int expected;
  } cases[] = {{L"0", 0},           {L"7", 7},          {L"-57", -57},        {L"70000", 70000},
               {L"123456789", 123456789}, {L"1234567890", 1234567890}, {L"2147483647", INT_MAX},
               {L"2147483648", INT_MAX}, {L"-2147483648", INT_MIN}, {L"-99999999999", INT_MIN},
               {L"", 0},            {L"-", 0},          {L"x", 0},            {L"12x", 12},
               {L" 42", 42},        {L"+5", 5},         {L"-0", 0},           {L"0004", 4}};
  for (const Case& c : cases) EXPECT_EQ(c.expected, engine::ParseDecimal(c.text)) << "\"" << c.text << "\"";
  EXPECT_EQ(0, engine::ParseDecimal(static_cast<const wchar_t*>(nullptr)));
}

// An absent property and an empty one differ: absent means votable, but once the property is set
// only "1" does, so "" and "2" both give 0.
TEST(PluginItemFromEntry, VotableUnlessTheEngineSaysOtherwise) {
  struct Case {
    const wchar_t* value;  // null: absent
    int expected;
  } cases[] = {{nullptr, 1}, {L"1", 1}, {L"0", 0}, {L"2", 0}, {L"", 0}};
  // A fresh entry for each case, so that the property set for one cannot leak into the absent
  // case.
  for (const Case& c : cases) {
    fake::Entry entry;
    if (c.value) entry.props.Set(L"IsVotable", c.value);
    EXPECT_EQ(c.expected, PluginItem::FromEntry(&entry).votable) << (c.value ? "set" : "absent");
  }
}

// CleanType 4 and 5 make an item bad, and trust selects the trusted form of either category. The
// advice ignores trust: 2 is cleanable, 4 and 5 are to be cleaned now, the rest are kept. "00004"
// needs six characters with its terminator, too many for the category's buffer, so the item stays
// plain although its advice reads 4. "0004" needs exactly five and is read the same by both.
TEST(PluginItemFromEntry, CategoryAndAdviceFollowCleanTypeAndTrust) {
  struct Case {
    const wchar_t* cleanType;  // null: absent
    bool trusted;
    int category;
    int advice;
  } cases[] = {
      {nullptr, false, kCategoryPlain, kAdviceKeep},  {L"1", false, kCategoryPlain, kAdviceKeep},
      {L"2", false, kCategoryPlain, kAdviceCleanable}, {L"3", false, kCategoryPlain, kAdviceKeep},
      {L"4", false, kCategoryBad, kAdviceCleanNow},   {L"5", false, kCategoryBad, kAdviceCleanNow},
      {L"5", true, kCategoryBadTrusted, kAdviceCleanNow}, {L"2", true, kCategoryTrusted, kAdviceCleanable},
      {L"x", false, kCategoryPlain, kAdviceKeep},
      // Read with a 5-character buffer for the category but 20 for the advice.
      {L"00004", false, kCategoryPlain, kAdviceCleanNow}, {L"0004", false, kCategoryBad, kAdviceCleanNow},
  };
  for (const Case& c : cases) {
    fake::Entry entry;
    if (c.cleanType) entry.props.Set(L"CleanType", c.cleanType);
    entry.trusted = c.trusted;
    const PluginItem item = PluginItem::FromEntry(&entry);
    EXPECT_EQ(c.category, item.category) << (c.cleanType ? "set" : "absent") << " trusted " << c.trusted;
    EXPECT_EQ(c.advice, item.cleanAdvice) << (c.cleanType ? "set" : "absent");
  }
}

// Values 1 and 3 share one text. 0 and 5 lie just outside the known range of 1 to 4 and fall back
// to the unknown text.
TEST(AdviceTextKey, NamesTheConfigurationText) {
  EXPECT_STREQ(L"AdviceNotClean", engine::AdviceTextKey(1));
  EXPECT_STREQ(L"AdviceCleanAble", engine::AdviceTextKey(2));
  EXPECT_STREQ(L"AdviceNotClean", engine::AdviceTextKey(3));
  EXPECT_STREQ(L"AdviceCleanNow", engine::AdviceTextKey(4));
  EXPECT_STREQ(L"AdviceCleanUnknown", engine::AdviceTextKey(0));
  EXPECT_STREQ(L"AdviceCleanUnknown", engine::AdviceTextKey(5));
}

}  // namespace
