// The facade's scan: progress, records, duplicates, cancelling and the references it holds.
#include <algorithm>

#include "engine/Brambix.h"
#include "tests/engine/FacadeFixture.h"
#include "tests/engine/Recorders.h"

namespace enginetest {
namespace {

class ScanTest : public FacadeTest {
 protected:
  void SetUp() override {
    FacadeTest::SetUp();
    Deploy();
  }
};

TEST_F(ScanTest, ReportsEachTypeAndEachEntryThenTheSummary) {
  fake::Type* toolbars = engine.AddType(L"Toolbars");
  fake::Type* helpers = engine.AddType(L"Helpers");
  fake::Entry* bad = engine.AddEntry(L"Bad one");
  bad->props.Set(L"CleanType", L"4");
  fake::Entry* trustedBad = engine.AddEntry(L"Trusted bad");
  trustedBad->props.Set(L"CleanType", L"5");
  trustedBad->trusted = true;
  fake::Entry* plain = engine.AddEntry(L"Plain");
  plain->props.Set(L"CleanType", L"2");
  toolbars->entries = {bad, trustedBad};
  helpers->entries = {plain};

  FacadePtr facade = MakeFacade();
  ScanRecorder recorder;
  ASSERT_EQ(S_OK, facade->Scan(&recorder));

  ASSERT_EQ(3u, recorder.items_.size());
  EXPECT_EQ(L"Bad one", recorder.items_[0].title);
  EXPECT_EQ(kCategoryBad, recorder.items_[0].category);
  EXPECT_EQ(kCategoryBadTrusted, recorder.items_[1].category);
  EXPECT_EQ(kCategoryPlain, recorder.items_[2].category);
  EXPECT_EQ(bad, recorder.items_[0].entry);

  ASSERT_EQ(1u, recorder.summaries_.size());
  const ScanSummary& s = recorder.summaries_[0];
  EXPECT_EQ(0, s.status);
  EXPECT_EQ(3, s.delivered);
  EXPECT_EQ(1, s.badUntrusted);  // a trusted bad-rated one does not count
  EXPECT_EQ(0, s.reserved);

  // Type steps: text = type name, current = index, percent of the step; engine steps in between.
  std::vector<ProgressCopy> typeSteps;
  for (const auto& p : recorder.progress_)
    if (p.text == L"Toolbars" || p.text == L"Helpers") typeSteps.push_back(p);
  ASSERT_EQ(2u, typeSteps.size());
  EXPECT_EQ(0, typeSteps[0].percent);
  EXPECT_EQ(0, typeSteps[0].current);
  EXPECT_EQ(2, typeSteps[0].steps);
  EXPECT_EQ(50, typeSteps[1].percent);
  EXPECT_EQ(1, typeSteps[1].current);
  // The engine's own step texts come through with the sub-step in the percent: type 0, 1 of 2.
  ASSERT_GE(recorder.progress_.size(), 2u);
  EXPECT_EQ(L"item 0", recorder.progress_[1].text);
  EXPECT_EQ(25, recorder.progress_[1].percent);
}

TEST_F(ScanTest, AnEntryUnderTwoTypesIsDeliveredOnceAndItsExtraReferenceGivenBack) {
  fake::Entry* shared = engine.AddEntry(L"Shared");
  fake::Entry* own = engine.AddEntry(L"Own");
  engine.AddType(L"A")->entries = {shared};
  engine.AddType(L"B")->entries = {shared, own};

  FacadePtr facade = MakeFacade();
  ScanRecorder recorder;
  ASSERT_EQ(S_OK, facade->Scan(&recorder));
  ASSERT_EQ(2u, recorder.items_.size());
  EXPECT_EQ(2, recorder.summaries_.at(0).delivered);
  EXPECT_EQ(2, shared->handedOut());
  EXPECT_EQ(1, shared->refs());  // the facade keeps exactly one
  EXPECT_EQ(1, own->refs());

  facade.reset();
  EXPECT_EQ(0, engine.HeldReferences());
  EXPECT_FALSE(engine.AnyOverReleased());
}

TEST_F(ScanTest, TheSameTypeUnderTwoIndexesIsEnumeratedOnce) {
  fake::Type* type = engine.AddType(L"A");
  type->entries = {engine.AddEntry(L"x")};
  engine.control.types.push_back(type);

  FacadePtr facade = MakeFacade();
  ScanRecorder recorder;
  ASSERT_EQ(S_OK, facade->Scan(&recorder));
  EXPECT_EQ(1, type->enumerateCalls);
  EXPECT_EQ(1u, recorder.items_.size());
  EXPECT_EQ(1, type->refs());
  facade.reset();
  EXPECT_EQ(0, type->refs());
  EXPECT_FALSE(type->overReleased());
}

TEST_F(ScanTest, SkippedTypesAndEntriesLowerTheCount) {
  fake::Type* type = engine.AddType(L"A");
  type->entries = {engine.AddEntry(L"ok"), engine.AddEntry(L"fails"), engine.AddEntry(L"null"), engine.AddEntry(L"ok2")};
  type->failingEntries = {1};
  type->nullEntries = {2};
  engine.control.types.insert(engine.control.types.begin(), nullptr);  // GetType fails at index 0
  fake::Type* refused = engine.AddType(L"Refused");
  refused->entries = {engine.AddEntry(L"never")};
  refused->enumerateResult = 0;

  FacadePtr facade = MakeFacade();
  ScanRecorder recorder;
  ASSERT_EQ(S_OK, facade->Scan(&recorder));
  ASSERT_EQ(2u, recorder.items_.size());
  EXPECT_EQ(L"ok", recorder.items_[0].title);
  EXPECT_EQ(L"ok2", recorder.items_[1].title);
  EXPECT_EQ(2, recorder.summaries_.at(0).delivered);
}

TEST_F(ScanTest, CancelDuringEnumerationStopsTheEngineDeliversNothingMoreAndSkipsOnFinished) {
  fake::Type* first = engine.AddType(L"First");
  first->entries = {engine.AddEntry(L"a"), engine.AddEntry(L"b"), engine.AddEntry(L"c"), engine.AddEntry(L"d")};
  fake::Type* second = engine.AddType(L"Second");
  second->entries = {engine.AddEntry(L"e")};

  FacadePtr facade = MakeFacade();
  ScanRecorder recorder;
  IBrambix* f = facade.get();
  recorder.onProgress = [f](const ScanProgress& p) {
    if (std::wstring(p.text) == L"item 1") f->Cancel();
  };
  ASSERT_EQ(S_OK, facade->Scan(&recorder));
  EXPECT_EQ(2, first->stoppedAfter);  // the progress function told the engine to stop
  EXPECT_TRUE(recorder.items_.empty());  // what it found is not handed over after the cancel
  EXPECT_EQ(0, second->enumerateCalls);
  EXPECT_TRUE(recorder.summaries_.empty());

  // The next scan starts with the flag cleared.
  recorder.onProgress = nullptr;
  ScanRecorder again;
  ASSERT_EQ(S_OK, facade->Scan(&again));
  EXPECT_EQ(5u, again.items_.size());
  EXPECT_EQ(1u, again.summaries_.size());
}

// A cancel while a type's finds are handed over stops before the next one, also in the last type.
TEST_F(ScanTest, CancelWhileFindsAreHandedOverStopsBeforeTheNextAndSkipsOnFinished) {
  fake::Type* only = engine.AddType(L"Only");
  only->entries = {engine.AddEntry(L"a"), engine.AddEntry(L"b"), engine.AddEntry(L"c")};
  FacadePtr facade = MakeFacade();
  ScanRecorder recorder;
  IBrambix* f = facade.get();
  recorder.onItem = [f](const PluginItem&) { f->Cancel(); };
  ASSERT_EQ(S_OK, facade->Scan(&recorder));
  ASSERT_EQ(1u, recorder.items_.size());
  EXPECT_EQ(L"a", recorder.items_[0].title);
  EXPECT_TRUE(recorder.summaries_.empty());
}

// A long list keeps the progress line moving: a find handed over at least the reporting interval
// after the last report comes after a report that names it, and the percent never goes back.
TEST_F(ScanTest, HandingOverALongListReportsProgressNamingTheFind) {
  fake::Type* type = engine.AddType(L"Slow");
  type->entries = {engine.AddEntry(L"a"), engine.AddEntry(L"b"), engine.AddEntry(L"c")};
  FacadePtr facade = MakeFacade();
  ScanRecorder recorder;
  std::vector<std::wstring> order;
  recorder.onProgress = [&](const ScanProgress& p) { order.push_back(L"progress " + std::wstring(p.text)); };
  recorder.onItem = [&](const PluginItem& item) {
    order.push_back(L"item " + item.title);
    // The page takes its time over each row: well over the interval by the clock.
    const DWORD start = ::GetTickCount();
    while (::GetTickCount() - start < 200) ::Sleep(1);
  };
  ASSERT_EQ(S_OK, facade->Scan(&recorder));
  for (const wchar_t* title : {L"b", L"c"}) {
    const auto at = std::find(order.begin(), order.end(), std::wstring(L"item ") + title);
    ASSERT_NE(at, order.end());
    ASSERT_NE(at, order.begin());
    EXPECT_EQ(*(at - 1), std::wstring(L"progress ") + title);
  }
  for (size_t i = 1; i < recorder.progress_.size(); ++i)
    EXPECT_GE(recorder.progress_[i].percent, recorder.progress_[i - 1].percent) << i;
  EXPECT_EQ(1u, recorder.summaries_.size());
}

TEST_F(ScanTest, ANewScanGivesBackTheCacheBeforeResettingIt) {
  fake::Type* type = engine.AddType(L"A");
  type->entries = {engine.AddEntry(L"a"), engine.AddEntry(L"b")};
  FacadePtr facade = MakeFacade();
  ScanRecorder first, second;
  ASSERT_EQ(S_OK, facade->Scan(&first));
  ASSERT_EQ(S_OK, facade->Scan(&second));
  EXPECT_EQ(2u, second.items_.size());  // the same entries are new again
  EXPECT_EQ(0, engine.control.heldAtResetCache);
  EXPECT_EQ(3, engine.HeldReferences());  // one type, two entries
}

TEST_F(ScanTest, NoTypesFinishesAtOnce) {
  FacadePtr facade = MakeFacade();
  ScanRecorder recorder;
  ASSERT_EQ(S_OK, facade->Scan(&recorder));
  EXPECT_TRUE(recorder.progress_.empty());
  ASSERT_EQ(1u, recorder.summaries_.size());
  EXPECT_EQ(0, recorder.summaries_[0].delivered);
}

TEST(ProgressPercent, FollowsStepAndSubStepCappedAt98) {
  struct Case {
    int step, steps, sub, subTotal, expected;
  } cases[] = {
      {0, 4, 0, 0, 0},   {1, 4, 0, 0, 25},  {1, 4, 1, 2, 37}, {3, 4, 0, 0, 75},
      {3, 4, 99, 100, 98}, {0, 3, 1, 3, 11}, {2, 2, 0, 0, 98}, {0, 0, 0, 0, 0},
      {1, 4, 5, 0, 25},  // no sub-total: no sub-step
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, engine::ProgressPercent(c.step, c.steps, c.sub, c.subTotal))
        << c.step << "/" << c.steps << " + " << c.sub << "/" << c.subTotal;
}

}  // namespace
}  // namespace enginetest
