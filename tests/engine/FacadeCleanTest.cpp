// The facade's clean job and the trusted list.
#include "tests/engine/FacadeFixture.h"
#include "tests/engine/Recorders.h"

namespace enginetest {
namespace {

// The facade is made only after Deploy, because Init loads the modules that the manifest lists.
// Tests add their entries and types after that, so the fake engine has to be read at call time and
// not at Init.
class CleanTest : public FacadeTest {
 protected:
  void SetUp() override {
    FacadeTest::SetUp();
    Deploy();
    facade = MakeFacade();
  }
  void TearDown() override {
    // Released while the fake engine is still current and the module files still exist. The base
    // TearDown takes both away, and as a member the facade would otherwise outlive it.
    facade.reset();
    FacadeTest::TearDown();
  }
  FacadePtr facade;
};

TEST_F(CleanTest, EachConfirmAnswerLeadsToItsDecisionAndReport) {
  fake::Entry* skip = engine.AddEntry(L"Skip");
  fake::Entry* trust = engine.AddEntry(L"Trust");
  fake::Entry* repair = engine.AddEntry(L"Repair");
  fake::Entry* plain = engine.AddEntry(L"Plain");
  fake::Entry* fails = engine.AddEntry(L"Fails");
  fails->cleanResult = 0;
  fake::Entry* reboot = engine.AddEntry(L"Reboot");
  reboot->flagsAfterClean = kFlagRebootAfter | kFlagShellRestart;

  CleanRecorder recorder;
  // Only three of the six entries have an answer. For the others Confirm returns kConfirmNotAsked,
  // so they are cleaned with no decision stored on the entry.
  recorder.answers = {{skip, kConfirmSkip}, {trust, kConfirmTrust}, {repair, kConfirmRepair}};
  const EntryList job = {skip, trust, repair, plain, fails, reboot};
  ASSERT_EQ(S_OK, facade->Clean(job, &recorder, 1));

  // The literals pin the decision numbers the engine entry receives: 2 for a skip, 3 for trust and
  // 1 for repair. A skip or a trust must not reach the clean call.
  EXPECT_EQ(std::vector<int>{2}, skip->decisions);
  EXPECT_EQ(0, skip->cleanCalls);
  EXPECT_EQ(std::vector<int>{3}, trust->decisions);
  EXPECT_EQ(1, trust->trustCalls);
  EXPECT_EQ(0, trust->cleanCalls);
  EXPECT_EQ(std::vector<int>{1}, repair->decisions);
  EXPECT_TRUE(plain->decisions.empty());

  // A trusted entry is reported through OnTrusted and OnTrustedDone and not through OnResult.
  ASSERT_EQ(1u, recorder.trusted_.size());
  EXPECT_EQ(L"Trust", recorder.trusted_[0].title);
  EXPECT_EQ(0, recorder.trusted_[0].flags);
  EXPECT_EQ(kCleanTrustedAtConfirm, recorder.trusted_[0].status);
  EXPECT_EQ(std::vector<IAntiPluginEntry*>{trust}, recorder.trustedDone_);

  // Six items less the skipped and the trusted one leave four results in job order: Repair, Plain,
  // Fails, Reboot at indexes 0 to 3.
  ASSERT_EQ(4u, recorder.results_.size());
  EXPECT_EQ(L"Repair", recorder.results_[0].title);
  EXPECT_EQ(kCleanDone, recorder.results_[0].status);
  EXPECT_EQ(kCleanDone, recorder.results_[1].status);
  EXPECT_EQ(kCleanFailed, recorder.results_[2].status);
  EXPECT_EQ(0, recorder.results_[2].flags);
  EXPECT_EQ(kCleanDoneRestart, recorder.results_[3].status);
  EXPECT_EQ(static_cast<int>(kFlagRebootAfter | kFlagShellRestart), recorder.results_[3].flags);
  EXPECT_EQ(reboot, recorder.results_[3].entry);

  ASSERT_EQ(1u, recorder.summaries_.size());
  const CleanSummary& s = recorder.summaries_[0];
  EXPECT_EQ(0, s.status);
  // The items count is the size of the job, while succeeded and failed cover only what was
  // cleaned: 3 + 1 = 4 of 6. The entry that needs a restart counts as succeeded and again in
  // restartNeeded.
  EXPECT_EQ(6, s.items);
  EXPECT_EQ(3, s.succeeded);
  EXPECT_EQ(1, s.failed);
  EXPECT_EQ(1, s.restartNeeded);
  EXPECT_EQ(std::vector<int>{1}, recorder.batches_);

  // Progress before each item: its title and i * 100 / n.
  ASSERT_EQ(6u, recorder.progress_.size());
  EXPECT_EQ(L"Skip", recorder.progress_[0].text);
  EXPECT_EQ(0, recorder.progress_[0].percent);
  EXPECT_EQ(50, recorder.progress_[3].percent);
  // Integer division truncates: item 5 of 6 gives 5 * 100 / 6 = 83, so the last report before an
  // item stays below 100.
  EXPECT_EQ(83, recorder.progress_[5].percent);
  EXPECT_EQ(6, recorder.progress_[5].steps);
}

// Skipped items are neither successes nor failures, yet the job still ends with a summary. The
// batch number handed to Clean comes back in OnFinished, here 0.
TEST_F(CleanTest, SkippingEveryItemReportsNothingButTheSummary) {
  fake::Entry* a = engine.AddEntry(L"a");
  fake::Entry* b = engine.AddEntry(L"b");
  CleanRecorder recorder;
  recorder.onConfirm = [](IAntiPluginEntry*) { return kConfirmSkip; };
  ASSERT_EQ(S_OK, facade->Clean({a, b}, &recorder, 0));
  EXPECT_TRUE(recorder.results_.empty());
  ASSERT_EQ(1u, recorder.summaries_.size());
  EXPECT_EQ(2, recorder.summaries_[0].items);
  EXPECT_EQ(0, recorder.summaries_[0].succeeded);
  EXPECT_EQ(0, recorder.summaries_[0].failed);
  EXPECT_EQ(0, recorder.summaries_[0].restartNeeded);
  EXPECT_EQ(std::vector<int>{0}, recorder.batches_);
}

// An empty job is refused before any callback. A null entry gets no progress and no result but
// still counts in the summary: {nullptr, a} gives one result and 2 items.
TEST_F(CleanTest, EmptyJobFailsAndNullEntriesAreSkipped) {
  CleanRecorder recorder;
  EXPECT_EQ(E_FAIL, facade->Clean({}, &recorder, 1));
  EXPECT_TRUE(recorder.summaries_.empty());

  fake::Entry* a = engine.AddEntry(L"a");
  ASSERT_EQ(S_OK, facade->Clean({nullptr, a}, &recorder, 1));
  EXPECT_EQ(1u, recorder.progress_.size());
  EXPECT_EQ(1u, recorder.results_.size());
  EXPECT_EQ(2, recorder.summaries_.at(0).items);
}

TEST_F(CleanTest, CancelStopsBeforeTheNextItemWithoutOnFinished) {
  fake::Entry* a = engine.AddEntry(L"a");
  fake::Entry* b = engine.AddEntry(L"b");
  CleanRecorder recorder;
  IBrambix* f = facade.get();
  // The cancel comes from inside the callback for the first item, so that item is already cleaned
  // and reported. Clean still returns S_OK, and the absent summary is what tells a cancelled job
  // from a finished one.
  recorder.onResult = [f](const CleanResult&) { f->Cancel(); };
  ASSERT_EQ(S_OK, facade->Clean({a, b}, &recorder, 1));
  EXPECT_EQ(1, a->cleanCalls);
  EXPECT_EQ(0, b->cleanCalls);
  EXPECT_TRUE(recorder.summaries_.empty());

  // Also when the cancel comes while the last item is asked about.
  CleanRecorder last;
  // There is no item after this one, so a check made only before each item would miss the cancel
  // and still send the summary.
  last.onConfirm = [f](IAntiPluginEntry*) {
    f->Cancel();
    return kConfirmSkip;
  };
  ASSERT_EQ(S_OK, facade->Clean({b}, &last, 1));
  EXPECT_TRUE(last.summaries_.empty());
}

TEST_F(CleanTest, LoadTrustedReadsEveryCollectionAndGivesItBack) {
  fake::Type* first = engine.AddType(L"A");
  fake::Type* second = engine.AddType(L"B");
  engine.AddType(L"C");  // no collection
  first->safe = engine.AddSafeCollection();
  second->safe = engine.AddSafeCollection();
  fake::SafeEntry* one = engine.AddSafeEntry(L"One");
  one->props.Set(L"PluginID", L"12");
  one->props.Set(L"Description", L"first");
  one->props.Set(L"Company", L"Maker|kept");
  one->time = SYSTEMTIME{2023, 11, 0, 5, 14, 7, 0, 0};
  fake::SafeEntry* two = engine.AddSafeEntry(L"Two");
  two->hasTime = false;
  fake::SafeEntry* hidden = engine.AddSafeEntry(L"Hidden");
  // Reading stops at the null, so "Hidden" never appears and the two collections give two records,
  // not three.
  first->safe->entries = {one, nullptr, hidden};  // a null one ends the collection
  second->safe->entries = {two};

  // Starts with three records, so the size of 2 below shows that the old content is replaced and
  // not added to.
  std::vector<PluginItem> trusted(3);
  EXPECT_EQ(1, facade->LoadTrusted(&trusted));
  ASSERT_EQ(2u, trusted.size());
  EXPECT_EQ(L"One", trusted[0].title);
  EXPECT_EQ(12, trusted[0].legacyId);
  EXPECT_EQ(L"first", trusted[0].description);
  // The company is kept whole here, bar included, unlike in a record made by
  // PluginItem::FromEntry, which cuts it at the first bar.
  EXPECT_EQ(L"Maker|kept", trusted[0].company);
  // Month, day and hour come from the second, fourth and fifth SYSTEMTIME fields, the third being
  // the day of the week. The day is not padded (5) but the minute is (07).
  EXPECT_EQ(L"2023.11.5 14:07", trusted[0].trustTime);
  EXPECT_EQ(one, trusted[0].safeEntry);
  // A trusted record points to its safe entry only. With no engine entry behind it, category and
  // advice keep their empty values.
  EXPECT_EQ(nullptr, trusted[0].entry);
  EXPECT_EQ(kCategoryEmpty, trusted[0].category);
  EXPECT_EQ(kAdviceEmpty, trusted[0].cleanAdvice);
  EXPECT_EQ(L"Two", trusted[1].title);
  EXPECT_TRUE(trusted[1].trustTime.empty());

  EXPECT_EQ(0, engine.HeldReferences());
  EXPECT_FALSE(engine.AnyOverReleased());
  EXPECT_EQ(0, one->releaseCalls);  // safe entries are borrowed
}

}  // namespace
}  // namespace enginetest
