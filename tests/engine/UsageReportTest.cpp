// The usage report: the "netCheck" switch and the "StatsHost" setting in the Wine registry, and
// the exact request handed to the common service.
#include <gtest/gtest.h>

#include "engine/UsageReport.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/engine/fakes/FakeEngine.h"

namespace enginetest {
namespace {

// Answers from plain fields and keeps the addresses it is asked to send, so a test can set the
// identity first and read the request back afterwards.
class FakeCommonService : public ICommonService {
 public:
  int CONTRACT_CALL GetProductId(wchar_t* buffer, int capacity) override { return Copy(productId, buffer, capacity); }
  int CONTRACT_CALL GetUserNumber() override { return userNumber; }
  int CONTRACT_CALL GetMachineId(wchar_t* buffer, int capacity) override { return Copy(machineId, buffer, capacity); }
  int CONTRACT_CALL Reserved3() override { return 0; }
  int CONTRACT_CALL SendReport(const wchar_t* address) override {
    sent.push_back(address);
    return 1;
  }
  int CONTRACT_CALL Reserved5() override { return 0; }
  int CONTRACT_CALL Reserved6() override { return 0; }
  int CONTRACT_CALL Reserved7() override { return 0; }
  int CONTRACT_CALL Reserved8() override { return 0; }
  int CONTRACT_CALL Reserved9() override { return 0; }
  int CONTRACT_CALL Reserved10() override { return 0; }
  int CONTRACT_CALL Reserved11() override { return 0; }
  int CONTRACT_CALL OpenAddress(const wchar_t*) override { return 0; }
  int CONTRACT_CALL Reserved13() override { return 0; }
  int CONTRACT_CALL RestartComputer() override { return 0; }

  std::wstring productId = L"P-100";
  std::wstring machineId = L"M-7f";
  int userNumber = 4711;
  std::vector<std::wstring> sent;

 private:
  static int Copy(const std::wstring& text, wchar_t* buffer, int capacity) {
    // The terminator needs room too: "P-100" has 5 characters, so a capacity of 6 succeeds, while
    // 5 returns 0 and leaves the buffer untouched.
    if (static_cast<int>(text.size()) >= capacity) return 0;
    wcscpy(buffer, text.c_str());
    return 1;
  }
};

// TestService is handed over as a plain function pointer and can't carry the fixture with it, so
// the service travels through this global. Null stands for a machine without the common service.
FakeCommonService* g_service = nullptr;
ICommonService* TestService() { return g_service; }

class UsageReportTest : public ::testing::Test {
 protected:
  void SetUp() override { g_service = &service; }
  // The service is a member of the fixture and dies with it; clearing the pointer keeps it from
  // dangling between tests.
  void TearDown() override { g_service = nullptr; }

  // A null id leaves the property unset, which is a different case from an invalid text. The entry
  // belongs to the engine member, so it lives until the test ends.
  IAntiPluginEntry* WithId(const wchar_t* id) {
    fake::Entry* e = engine.AddEntry(L"t");
    if (id) e->props.Set(L"LegacyID", id);
    return e;
  }

  OrvScanValue netCheck{L"netCheck"};
  OrvScanValue statsHost{L"StatsHost"};
  FakeCommonService service;
  fake::Engine engine;
};

TEST_F(UsageReportTest, NetCheckIsOnOnlyForANonzeroNumber) {
  netCheck.Remove();
  EXPECT_FALSE(engine::IsNetCheckOn());
  netCheck.SetNumber(0);
  EXPECT_FALSE(engine::IsNetCheckOn());
  netCheck.SetNumber(1);
  EXPECT_TRUE(engine::IsNetCheckOn());
  netCheck.SetNumber(7);
  EXPECT_TRUE(engine::IsNetCheckOn());
}

TEST_F(UsageReportTest, ListsOnlyIdsFrom1To69999InJobOrder) {
  // 70000 and 0 lie just outside the range, 69999 and 1 just inside. 4294967295 would turn into -1
  // in 32 signed bits; it is dropped like the null entry and the one without an id. Each listed id
  // is followed by "|,", the last one too.
  const EntryList job = {WithId(L"70000"), WithId(L"12"), WithId(L"0"), nullptr, WithId(nullptr), WithId(L"69999"),
                         WithId(L"-3"),    WithId(L"1"),  WithId(L"x"), WithId(L"4294967295")};
  EXPECT_EQ(L"12|,69999|,1|,", engine::LegacyIdList(job));
}

TEST_F(UsageReportTest, SendsTheExactAddressWhenSwitchedOnWithAHost) {
  netCheck.SetNumber(1);
  statsHost.SetText(L"stats.example:8080");
  EXPECT_EQ(0, engine::SendUsageReport({WithId(L"12"), WithId(L"80000"), WithId(L"347")}, &TestService));
  ASSERT_EQ(1u, service.sent.size());
  EXPECT_EQ(L"http://stats.example:8080/?met=au&li=12|,347|,&uid=4711&pid=P-100&m=M-7f", service.sent[0]);
}

TEST_F(UsageReportTest, SendsNothingWithoutSwitchIdsHostOrService) {
  const EntryList withIds = {WithId(L"5")};
  struct Case {
    const char* name;
    bool netCheckOn;
    const wchar_t* host;  // null: absent
    bool onlyUnreportedIds;
    bool withService;
    // Only the switched-off case expects 1. The others expect 0, just as a successful send does,
    // so the result alone can't show that nothing was sent.
    int expected;
  } cases[] = {
      {"switched off", false, L"stats.example", false, true, 1},
      {"no ids below 70000", true, L"stats.example", true, true, 0},
      {"no host", true, nullptr, false, true, 0},
      {"empty host", true, L"", false, true, 0},
      {"no common services", true, L"stats.example", false, false, 0},
  };
  for (const Case& c : cases) {
    // Both values are written or removed in each round, so no row inherits a setting from the one
    // before.
    if (c.netCheckOn)
      netCheck.SetNumber(1);
    else
      netCheck.Remove();
    if (c.host)
      statsHost.SetText(c.host);
    else
      statsHost.Remove();
    g_service = c.withService ? &service : nullptr;
    const EntryList job = c.onlyUnreportedIds ? EntryList{WithId(L"70001"), WithId(L"0")} : withIds;
    EXPECT_EQ(c.expected, engine::SendUsageReport(job, &TestService)) << c.name;
    // The list isn't emptied between rows, so one stray report fails the later rows as well.
    EXPECT_TRUE(service.sent.empty()) << c.name;
  }
}

}  // namespace
}  // namespace enginetest
