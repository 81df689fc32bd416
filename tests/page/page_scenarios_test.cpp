// The page as a user and a host meet it, one scenario per suite: each scenario gets a temporary
// suite folder of its own (its engine data, or the fake detection engine, or a module left out) and
// runs in a process of its own with this program as the host, because the page starts its engine
// once per process. The parent run (PageScenario) builds the folders and starts the children; the
// children run the InPage tests, which see the page only through the four exports, the page's
// windows and the host's message loop.
#include <windows.h>
#include <commctrl.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdarg>
#include <cwchar>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "contracts/Sorvane.h"
#include "suite/skivra/SkivraQuery.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/engine/fakes/FakeEngine.h"
#include "tests/page/PageHarness.h"
#include "tests/page/SuiteLayout.h"

using namespace pagetest;

namespace {

// ---- What a user reads.
constexpr wchar_t kWelcomeTitle[] = L"清理插件可以给浏览器和系统瘦身，提高电脑和浏览器速度。";
constexpr wchar_t kScanInit[] = L"点击“扫描”检查系统中的浏览器插件";
constexpr wchar_t kScanning[] = L"正在扫描插件，请稍候……";
constexpr wchar_t kExamination[] = L"电脑体检正在检查插件，请在体检结束后再扫描。";
constexpr wchar_t kScanFail[] = L"扫描未能启动，请稍后重新扫描。";
constexpr wchar_t kNothingFound[] = L"扫描完成，未发现插件。";
constexpr wchar_t kCancelledNothing[] = L"扫描已取消，未发现插件。";
constexpr wchar_t kRescan[] = L"重新扫描";
constexpr wchar_t kScanButton[] = L"扫描";
constexpr wchar_t kCleanButton[] = L"立即清理";
constexpr wchar_t kCancelButton[] = L"取消";
constexpr wchar_t kTrustedPlain[] = L"已信任插件";

std::wstring Format(const wchar_t* format, ...) {
  wchar_t buffer[512];
  va_list args;
  va_start(args, format);
  std::vswprintf(buffer, 512, format, args);
  va_end(args);
  return buffer;
}

std::wstring FinishedWithBad(int found, int bad) {
  return Format(L"扫描完成，共发现 %d 款插件，其中差评插件 %d 款，建议立即清理。", found, bad);
}
std::wstring FinishedWithoutBad(int found) { return Format(L"扫描完成，共发现 %d 款插件，未发现差评插件。", found); }
std::wstring CancelledWithBad(int found, int bad) {
  return Format(L"扫描已取消，已发现 %d 款插件，其中差评插件 %d 款，建议立即清理。", found, bad);
}
std::wstring CancelledWithoutBad(int found) { return Format(L"扫描已取消，已发现 %d 款插件，未发现差评插件。", found); }
std::wstring TrustedCounted(int n) { return Format(L"已信任插件(%d)", n); }

bool StartsWith(const std::wstring& text, const wchar_t* prefix) { return text.rfind(prefix, 0) == 0; }

HBITMAP PictureOf(HWND picture) {
  return reinterpret_cast<HBITMAP>(::SendMessageW(picture, STM_GETIMAGE, IMAGE_BITMAP, 0));
}

std::set<std::wstring> TitlesBetween(const std::vector<Row>& rows, int first, int end) {
  std::set<std::wstring> titles;
  for (int i = first; i < end && i < static_cast<int>(rows.size()); ++i) titles.insert(rows[i].text[0]);
  return titles;
}

int CountLines(const std::wstring& path, const std::string& line) {
  const std::string text = ReadBytes(path);
  int n = 0;
  for (size_t at = 0; (at = text.find(line, at)) != std::string::npos; at += line.size()) ++n;
  return n;
}

// Everything of the page a user can see, to tell that nothing changed.
struct Look {
  std::wstring title, scan, clean, cancel, trusted;
  bool shown[6] = {}, enabled[6] = {};
  HBITMAP picture = nullptr;
  int rows = 0;
  bool operator==(const Look& o) const {
    return title == o.title && scan == o.scan && clean == o.clean && cancel == o.cancel && trusted == o.trusted &&
           std::equal(shown, shown + 6, o.shown) && std::equal(enabled, enabled + 6, o.enabled) &&
           picture == o.picture && rows == o.rows;
  }
};

Look LookOf(const HostedPage& page) {
  Look l;
  l.title = page.Title();
  l.scan = page.Text(kScan);
  l.clean = page.Text(kClean);
  l.cancel = page.Text(kCancel);
  l.trusted = page.Text(kTrustedLink);
  const int ids[6] = {kScan, kClean, kTrust, kCancel, kProgress, kStatusPicture};
  for (int i = 0; i < 6; ++i) {
    l.shown[i] = Shown(page.Item(ids[i]));
    l.enabled[i] = Enabled(page.Item(ids[i]));
  }
  l.picture = PictureOf(page.Item(kStatusPicture));
  l.rows = ListView_GetItemCount(page.Item(kList));
  return l;
}

// ---- The fake detection engine: the layout's Sorvane.dll hands the page this program's objects.

class FakeEngine {
 public:
  FakeEngine() : binding_(ExeFolder() + L"\\Sorvane.dll") { fake::SetCurrentEngine(&engine); }
  ~FakeEngine() { fake::SetCurrentEngine(nullptr); }
  FakeEngine(const FakeEngine&) = delete;
  FakeEngine& operator=(const FakeEngine&) = delete;
  bool ok() const { return binding_.ok(); }

  fake::Entry* Plugin(fake::Type* type, const std::wstring& title, int cleanType, int legacyId = 1000) {
    fake::Entry* entry = engine.AddEntry(title);
    entry->props.Set(L"CleanType", std::to_wstring(cleanType));
    entry->props.Set(L"LegacyID", std::to_wstring(legacyId));
    entry->props.Set(L"LegacyScore", L"50");
    entry->props.Set(L"Company", title + L" 公司|Co.");
    type->entries.push_back(entry);
    return entry;
  }
  void Add(fake::Type* type) { engine.control.types.push_back(type); }

  fake::Engine engine;

 private:
  enginetest::FakeSorvaneBinding binding_;
};

// A plug-in type whose enumeration first runs a script on the scan thread; the script's false
// ends the enumeration before the type's entries.
class ScriptedType : public fake::Type {
 public:
  using Script = std::function<bool(AntiPluginProgress, void*)>;
  ScriptedType(const std::wstring& name, Script script) : fake::Type(name), script_(std::move(script)) {}
  int CONTRACT_CALL Enumerate(AntiPluginProgress progress, void* context) override {
    ++calls;
    if (script_ && !script_(progress, context)) return 1;
    return fake::Type::Enumerate(progress, context);
  }
  std::atomic<int> calls{0};

 private:
  Script script_;
};

// Holds a scan inside an enumeration, reporting progress the way an engine does, until the
// progress function says stop (the page cancelled) or `stalls` is used up.
struct Stall {
  std::atomic<int> stalls{1000};
  std::atomic<bool> reached{false}, cancelled{false};
  HANDLE thread = nullptr;  // the scan thread, kept to see it end

  ~Stall() {
    if (thread) ::CloseHandle(thread);
  }
  ScriptedType::Script Script() {
    return [this](AntiPluginProgress progress, void* context) { return Hold(progress, context); };
  }
  bool Hold(AntiPluginProgress progress, void* context) {
    if (!thread)
      ::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentThread(), ::GetCurrentProcess(), &thread, SYNCHRONIZE,
                        FALSE, 0);
    if (stalls <= 0) return true;
    --stalls;
    cancelled = false;
    reached = true;
    // Until the page cancels; the bound only keeps a broken page from holding the scan for ever.
    for (const DWORD start = ::GetTickCount(); ::GetTickCount() - start < kPatienceMs;) {
      if (!progress(context, 0, L"等待中", 0, 1)) {
        cancelled = true;
        return false;
      }
      ::Sleep(10);
    }
    return true;
  }
};

// The fake engine with a first type of plug-ins (title, clean type) and a second type that holds
// the scan until the page cancels it.
struct StallingEngine {
  explicit StallingEngine(std::initializer_list<std::pair<const wchar_t*, int>> plugins, int stalls = 1000)
      : stalling(L"开机启动项", stall.Script()) {
    stall.stalls = stalls;
    toolbars = fake.engine.AddType(L"浏览器工具栏");
    for (const auto& [title, cleanType] : plugins) fake.Plugin(toolbars, title, cleanType);
    fake.Add(&stalling);
  }
  bool ok() const { return fake.ok(); }

  FakeEngine fake;
  Stall stall;
  ScriptedType stalling;
  fake::Type* toolbars = nullptr;
};

// ---- Data files of the stand-in engine (format: suite/sorvane/README.md).

const char kNothingData[] = R"(
[Type]
PluginTypeName=浏览器工具栏
)";

const char kAllTrustedData[] = R"(
[Type]
PluginTypeName=浏览器工具栏
[Plugin]
Key=trusted-bad
Title=已信任的差评插件
CleanType=5
LegacyID=1200
Trusted=1
[Plugin]
Key=trusted-cleanable
Title=已信任的可清理插件
CleanType=2
LegacyID=1300
Trusted=1
)";

// "00004" is cut to "0000" by the 5-character read that decides the category (not bad-rated) but
// reads whole as advice 4.
const char kUnratedAdviceData[] = R"(
[Type]
PluginTypeName=浏览器工具栏
[Plugin]
Key=unrated-advice4
Title=未评分的建议清理插件
Company=甲公司
CleanType=00004
LegacyID=70001
[Plugin]
Key=rated-advice4
Title=已评分的建议清理插件
Company=乙公司
CleanType=00004
LegacyID=69999
LegacyScore=-50
[Plugin]
Key=negative-id
Title=编号为负的建议清理插件
Company=丙公司
CleanType=00004
LegacyID=-5
[Plugin]
Key=unrated-cleanable
Title=未评分的可清理插件
Company=丁公司
CleanType=2
LegacyID=80000
)";

// Thousands of bad-rated plug-ins under one type.
constexpr int kManyPlugins = 3000;
std::string ManyPluginsData() {
  std::string data = "[Type]\nPluginTypeName=浏览器工具栏\n";
  for (int i = 0; i < kManyPlugins; ++i)
    data += "[Plugin]\nTitle=差评插件 " + std::to_string(i) + "\nCleanType=5\nLegacyID=" + std::to_string(2000 + i) +
            "\nCompany=某公司\n";
  return data;
}

// ---- The scenarios and the suites they run in.

struct Scenario {
  const char* name;
  LayoutSpec spec;
};

LayoutSpec StandIn(const char* data = "") {
  LayoutSpec s;
  s.data = data;
  return s;
}

LayoutSpec Fake() {
  LayoutSpec s;
  s.engine = Engine::kFake;
  return s;
}

std::vector<Scenario> Scenarios() {
  LayoutSpec noKit = Fake();
  noKit.kit = false;
  LayoutSpec noEngine;
  noEngine.engine = Engine::kNone;
  LayoutSpec pictureless = Fake();
  pictureless.configEdits = {{L"Name=\"TrustPluginSuccess\" PictureName=\"PromptSuccess\"",
                              L"Name=\"TrustPluginSuccess\" PictureName=\"\""}};
  return {
      {"SampleScan", StandIn()},
      {"ColumnsFillTheListWithAndWithoutTheScrollBar", StandIn()},
      {"UnratedAdviceFourJoinsTheBadGroup", StandIn(kUnratedAdviceData)},
      {"NothingFound", StandIn(kNothingData)},
      {"AllTrusted", StandIn(kAllTrustedData)},
      {"SecondActivateAndSecondPage", StandIn()},
      {"CustomisationFileHidesTheReportLink", StandIn(kNothingData)},
      {"CancelWithAndWithoutFinds", Fake()},
      {"HostExamination", Fake()},
      {"ProgressThrottle", Fake()},
      {"CancelMidTypeAndMidClean", StandIn(ManyPluginsData().c_str())},
      {"RescanOfALongList", StandIn(ManyPluginsData().c_str())},
      {"StatusKindsOutsideTheScan", pictureless},
      {"RowsDrawnWhileTheScanPauses", Fake()},
      {"ReleaseWhileStalled", Fake()},
      {"ReleaseWhileDelivering", Fake()},
      {"NoDetectionEngine", noEngine},
      {"NoUiKit", noKit},
  };
}

void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.name; }

// Several times what a scenario takes on a loaded machine of ours.
constexpr DWORD kScenarioMs = 300000;

class PageScenario : public ::testing::TestWithParam<Scenario> {};

TEST_P(PageScenario, RunsInASuiteOfItsOwn) {
  const Scenario& scenario = GetParam();
  SuiteLayout layout(scenario.spec);
  ASSERT_TRUE(layout.ok()) << layout.error();
  const ChildRun run = RunInLayout(layout, std::string("InPage.") + scenario.name, kScenarioMs);
  const bool passed = run.ended && run.exitCode == 0 && run.output.find("[  PASSED  ] 1 test") != std::string::npos;
  EXPECT_TRUE(passed) << (run.ended ? "" : "the scenario did not end in time\n") << run.output;
}

INSTANTIATE_TEST_SUITE_P(Page, PageScenario, ::testing::ValuesIn(Scenarios()),
                         [](const ::testing::TestParamInfo<Scenario>& info) { return std::string(info.param.name); });

// ---- The scenarios, each run by a host process of its own.

// A host that has created, shown and activated the page, with its engine started.
void StartPage(HostedPage& page) {
  ASSERT_TRUE(page.Create());
  page.Activate();
}

void ExpectIdleLook(const HostedPage& page, bool rows) {
  EXPECT_TRUE(Shown(page.Item(kScan)));
  EXPECT_EQ(page.Text(kScan), kRescan);
  EXPECT_FALSE(Shown(page.Item(kCancel)));
  EXPECT_FALSE(Shown(page.Item(kProgress)));
  EXPECT_EQ(Enabled(page.Item(kClean)), rows);
  EXPECT_EQ(Enabled(page.Item(kTrust)), rows);
  EXPECT_TRUE(Enabled(page.Item(kTrustedLink)));
  EXPECT_TRUE(Enabled(page.Item(kReportLink)));
  EXPECT_TRUE(Enabled(page.Item(kCheckRecommended)));
}

// After a scan's result (kinds 4 and 5) the action column is back.
void ExpectResultLook(const HostedPage& page, bool rows) {
  ExpectIdleLook(page, rows);
  EXPECT_EQ(ColumnWidth(page.Item(kList), 4), 50);
  EXPECT_EQ(ColumnTitle(page.Item(kList), 4), L"操作");
}

void ExpectBusyLook(const HostedPage& page) {
  EXPECT_TRUE(Shown(page.Item(kCancel)));
  EXPECT_EQ(page.Text(kCancel), kCancelButton);
  EXPECT_FALSE(Shown(page.Item(kScan)));
  EXPECT_TRUE(Shown(page.Item(kProgress)));
  EXPECT_FALSE(Enabled(page.Item(kClean)));
  EXPECT_FALSE(Enabled(page.Item(kTrust)));
  EXPECT_EQ(page.Text(kTrustedLink), kTrustedPlain);
  EXPECT_FALSE(Enabled(page.Item(kTrustedLink)));
  EXPECT_FALSE(Enabled(page.Item(kReportLink)));
  EXPECT_EQ(ColumnWidth(page.Item(kList), 4), 0);
}

bool WaitForTitle(const HostedPage& page, const std::wstring& title, DWORD ms = kPatienceMs) {
  return PumpUntil([&] { return page.Title() == title; }, ms);
}

// The sample plug-ins of the suite: three groups, ticks, held-back keep advice until show-all,
// what the rows say, resizing, the keys the page swallows.
TEST(InPage, SampleScan) {
  HostedPage page;
  StartPage(page);
  ASSERT_TRUE(PumpUntil([&] { return page.Text(kTrustedLink) == TrustedCounted(3); }, kPatienceMs))
      << Utf8(page.Text(kTrustedLink));
  EXPECT_EQ(page.Title(), kWelcomeTitle);
  EXPECT_TRUE(Shown(page.Item(kStart)));
  EXPECT_TRUE(Shown(page.Item(kTip)));
  EXPECT_FALSE(Shown(page.Item(kList)));
  EXPECT_FALSE(Shown(page.Item(kScan)));
  EXPECT_FALSE(Shown(page.Item(kCancel)));
  EXPECT_FALSE(Shown(page.Item(kCheckRecommended)));

  page.Click(kStart);
  EXPECT_FALSE(Shown(page.Item(kStart)));
  EXPECT_FALSE(Shown(page.Item(kTip)));
  EXPECT_TRUE(Shown(page.Item(kList)));
  const std::wstring finished = FinishedWithBad(17, 5);
  ASSERT_TRUE(WaitForTitle(page, finished)) << Utf8(page.Title());
  ExpectResultLook(page, true);
  EXPECT_TRUE(Shown(page.Item(kClean)));
  EXPECT_EQ(page.Text(kClean), kCleanButton);
  EXPECT_TRUE(Shown(page.Item(kStatusPicture)));
  EXPECT_NE(PictureOf(page.Item(kStatusPicture)), nullptr);
  EXPECT_EQ(page.Text(kTrustedLink), TrustedCounted(3));
  EXPECT_EQ(ColumnTitle(page.Item(kList), 4), L"操作");
  EXPECT_EQ(page.entry()->QueryClose(), 1);

  // Bad-rated plug-ins first and ticked, then those that can be cleaned; the keep-advised ones
  // only count in their heading until show-all.
  HWND list = page.Item(kList);
  std::vector<Row> rows = Rows(list);
  ASSERT_EQ(rows.size(), 13u);
  EXPECT_EQ(rows[0].text[0], L"差评插件（5）");
  EXPECT_EQ(rows[6].text[0], L"可以清理的插件（5）");
  EXPECT_EQ(rows[12].text[0], L"建议保留的插件（4）");
  EXPECT_EQ(TitlesBetween(rows, 1, 6),
            (std::set<std::wstring>{L"栖木搜索工具条", L"逸帆购物助手", L"迷途导航条", L"极点弹窗助手", L"沐风地址栏搜索"}));
  EXPECT_EQ(TitlesBetween(rows, 7, 12), (std::set<std::wstring>{L"星垣网页翻译工具栏", L"网页辅助组件 wbhelper",
                                                                 L"风驰游戏大厅控件", L"云鲤右键翻译", L"飞梭桌面天气"}));
  for (int i = 1; i < 6; ++i) EXPECT_TRUE(rows[i].ticked) << Utf8(rows[i].text[0]);
  for (int i = 7; i < 12; ++i) EXPECT_FALSE(rows[i].ticked) << Utf8(rows[i].text[0]);
  struct Expected {
    const wchar_t* text[5];
  };
  for (const Expected& e : {Expected{{L"栖木搜索工具条", L"栖木网络科技有限公司", L"2.8 分", L"建议立即清理", L"信任"}},
                            Expected{{L"迷途导航条", L"未知", L"0.0 分", L"建议立即清理", L"信任"}},
                            Expected{{L"沐风地址栏搜索", L"", L"4.0 分", L"建议立即清理", L"信任"}},
                            Expected{{L"星垣网页翻译工具栏", L"星垣信息技术有限公司", L"6.0 分", L"可以清理", L"信任"}},
                            Expected{{L"网页辅助组件 wbhelper", L"", L"0.0 分", L"可以清理", L"信任"}}}) {
    const int at = FindRow(rows, e.text[0]);
    ASSERT_GE(at, 0) << Utf8(e.text[0]);
    for (int c = 1; c < 5; ++c) EXPECT_EQ(rows[at].text[c], e.text[c]) << Utf8(e.text[0]) << " column " << c;
  }

  // Show-all, clicked like a user: the held-back plug-ins appear, unticked.
  RECT heading{};
  ListView_EnsureVisible(list, 12, FALSE);  // the user scrolls down to it
  ListView_GetItemRect(list, 12, &heading, LVIR_BOUNDS);
  ClickList(list, POINT{heading.left + 175, (heading.top + heading.bottom) / 2});
  rows = Rows(list);
  ASSERT_EQ(rows.size(), 17u);
  for (const wchar_t* keep : {L"Tessaly 网页防护", L"鹿鸣视频播放控件", L"墨岩输入法云助手", L"updchk.exe 更新检查程序"}) {
    const int row = FindRow(rows, keep);
    ASSERT_GE(row, 0) << Utf8(keep);
    EXPECT_FALSE(rows[row].ticked) << Utf8(keep);
    EXPECT_EQ(rows[row].text[3], L"建议保留") << Utf8(keep);
  }
  EXPECT_GE(FindRow(rows, L"建议保留的插件（4）"), 0);

  // Resizing: column 0 takes what the other columns leave, and nothing when they need more; the
  // kit's anchors keep the buttons at the bottom right and stretch the list.
  HWND scan = page.Item(kScan);
  auto rectIn = [&](HWND w) {
    RECT r;
    ::GetWindowRect(w, &r);
    ::MapWindowPoints(nullptr, page.page(), reinterpret_cast<POINT*>(&r), 2);
    return r;
  };
  auto client = [&] {
    RECT r;
    ::GetClientRect(page.page(), &r);
    return r;
  };
  auto listClient = [&] {
    RECT r;
    ::GetClientRect(list, &r);
    return r.right;
  };
  const int others = ColumnWidth(list, 1) + ColumnWidth(list, 2) + ColumnWidth(list, 3) + ColumnWidth(list, 4);
  EXPECT_EQ(ColumnWidth(list, 0), listClient() - others);
  const RECT scanBefore = rectIn(scan), listBefore = rectIn(list), pageBefore = client();
  ::MoveWindow(page.page(), 0, 0, 700, 480, TRUE);
  Pump(50);
  const RECT scanAfter = rectIn(scan), listAfter = rectIn(list), pageAfter = client();
  EXPECT_EQ(pageAfter.right - scanAfter.right, pageBefore.right - scanBefore.right);
  EXPECT_EQ(pageAfter.bottom - scanAfter.bottom, pageBefore.bottom - scanBefore.bottom);
  EXPECT_EQ(pageAfter.right - listAfter.right, pageBefore.right - listBefore.right);
  EXPECT_EQ(pageAfter.bottom - listAfter.bottom, pageBefore.bottom - listBefore.bottom);
  EXPECT_EQ(ColumnWidth(list, 0), listClient() - others);
  ::MoveWindow(page.page(), 0, 0, 300, 480, TRUE);
  Pump(50);
  EXPECT_EQ(ColumnWidth(list, 0), 0);
  EXPECT_EQ(ColumnWidth(list, 1) + ColumnWidth(list, 2) + ColumnWidth(list, 3) + ColumnWidth(list, 4), others);
  ::MoveWindow(page.page(), 0, 0, pageBefore.right, pageBefore.bottom, TRUE);
  Pump(50);
  EXPECT_EQ(ColumnWidth(list, 0), listClient() - others);

  // Enter, Escape, Tab and Space do nothing: the page stays, the focus stays, no scan starts.
  ::SetFocus(scan);
  ASSERT_EQ(::GetFocus(), scan);
  for (WPARAM key : {VK_RETURN, VK_ESCAPE, VK_TAB, VK_SPACE}) {
    ::PostMessageW(scan, WM_KEYDOWN, key, 1);
    ::PostMessageW(scan, WM_KEYUP, key, 0xC0000001);
    Pump(100);
    EXPECT_TRUE(::IsWindowVisible(page.page())) << key;
    // A window of a test running beside this one may take the activation, and with it the
    // thread's focus; only a focus that moved to another window of this thread is a key that acted.
    const HWND focus = ::GetFocus();
    EXPECT_TRUE(focus == scan || focus == nullptr) << key;
    EXPECT_EQ(page.Title(), finished) << key;
  }
  ::SendMessageW(page.page(), WM_COMMAND, IDCANCEL, 0);
  ::SendMessageW(page.page(), WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(::IsWindowVisible(page.page()));

  // For a person to look at: BRAMBIX_PAGE_HOLD_MS keeps the finished page on screen.
  const std::wstring hold = Environment(L"BRAMBIX_PAGE_HOLD_MS");
  if (!hold.empty()) {
    ::RedrawWindow(page.parent(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Pump(static_cast<DWORD>(_wtoi(hold.c_str())));
  }
}

// Advice 4 without a rating (legacy id 70000 or more, compared without sign) joins the bad-rated
// group ticked and counts as bad-rated, though the category has no bad-rated bit.
// The columns end at the list's right edge whether or not the vertical scroll bar is shown: once
// rows go and the bar with them, column 0 widens into its room, and no horizontal bar appears.
TEST(InPage, ColumnsFillTheListWithAndWithoutTheScrollBar) {
  HostedPage page;
  StartPage(page);
  page.Click(kStart);
  ASSERT_TRUE(WaitForTitle(page, FinishedWithBad(17, 5))) << Utf8(page.Title());
  HWND list = page.Item(kList);
  auto style = [&] { return ::GetWindowLongW(list, GWL_STYLE); };
  auto expectFilled = [&](const char* when) {
    RECT client;
    ::GetClientRect(list, &client);
    int columns = 0;
    for (int c = 0; c < 5; ++c) columns += ColumnWidth(list, c);
    EXPECT_EQ(columns, client.right) << when;
    EXPECT_FALSE(style() & WS_HSCROLL) << when;
  };
  ASSERT_TRUE(style() & WS_VSCROLL);
  const int narrow = ColumnWidth(list, 0);
  expectFilled("with the scroll bar");
  while ((style() & WS_VSCROLL) && ListView_GetItemCount(list) > 1) {
    ListView_DeleteItem(list, ListView_GetItemCount(list) - 1);
    Pump(10);
  }
  ASSERT_FALSE(style() & WS_VSCROLL);
  EXPECT_GT(ColumnWidth(list, 0), narrow);
  expectFilled("without the scroll bar");
}

TEST(InPage, UnratedAdviceFourJoinsTheBadGroup) {
  HostedPage page;
  StartPage(page);
  page.Click(kStart);
  ASSERT_TRUE(WaitForTitle(page, FinishedWithBad(4, 2))) << Utf8(page.Title());
  const std::vector<Row> rows = Rows(page.Item(kList));
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[0].text[0], L"差评插件（2）");
  EXPECT_EQ(TitlesBetween(rows, 1, 3), (std::set<std::wstring>{L"未评分的建议清理插件", L"编号为负的建议清理插件"}));
  EXPECT_TRUE(rows[1].ticked);
  EXPECT_TRUE(rows[2].ticked);
  EXPECT_EQ(rows[3].text[0], L"可以清理的插件（2）");
  EXPECT_EQ(TitlesBetween(rows, 4, 6), (std::set<std::wstring>{L"已评分的建议清理插件", L"未评分的可清理插件"}));
  EXPECT_FALSE(rows[4].ticked);
  EXPECT_FALSE(rows[5].ticked);
  const int rated = FindRow(rows, L"已评分的建议清理插件");
  ASSERT_GE(rated, 0);
  EXPECT_EQ(rows[rated].text[3], L"建议立即清理");
  ExpectResultLook(page, true);
}

TEST(InPage, NothingFound) {
  HostedPage page;
  StartPage(page);
  page.Click(kStart);
  ASSERT_TRUE(WaitForTitle(page, kNothingFound)) << Utf8(page.Title());
  EXPECT_EQ(ListView_GetItemCount(page.Item(kList)), 0);
  ExpectResultLook(page, false);
  EXPECT_TRUE(Shown(page.Item(kStatusPicture)));
}

// Trusted finds are only counted: the list stays empty, the text says all were trusted.
TEST(InPage, AllTrusted) {
  HostedPage page;
  StartPage(page);
  ASSERT_TRUE(PumpUntil([&] { return page.Text(kTrustedLink) == TrustedCounted(2); }, kPatienceMs));
  page.Click(kStart);
  ASSERT_TRUE(WaitForTitle(page, Format(L"扫描完成，共发现 %d 款插件，均为您已信任的插件。", 2))) << Utf8(page.Title());
  EXPECT_EQ(ListView_GetItemCount(page.Item(kList)), 0);
  ExpectResultLook(page, false);
  EXPECT_EQ(page.Text(kTrustedLink), TrustedCounted(2));
}

// The engine starts on the process's first activation only; a second page of the same process
// neither runs the first-use initialisation again nor starts the engine.
TEST(InPage, SecondActivateAndSecondPage) {
  const std::wstring log = Environment(L"SORVANE_DATA") + L".log";
  auto kitResources = [] {
    auto query = reinterpret_cast<SkivraQueryResourceModuleFn>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"Skivra.dll"), "Skivra_QueryResourceModule")));
    return query ? query() : nullptr;
  };
  HMODULE resources = nullptr;
  {
    HostedPage first;
    StartPage(first);
    ASSERT_TRUE(PumpUntil([&] { return first.Text(kTrustedLink) == TrustedCounted(3); }, kPatienceMs));
    EXPECT_EQ(CountLines(log, "Initialise"), 1);
    resources = kitResources();
    EXPECT_NE(resources, nullptr);
    // Back to the start state (trusted link plain and disabled): a second engine start would
    // count the trusted plug-ins on the link again.
    ::SendMessageW(first.page(), kMsgExaminationFinished, 0, 0);
    EXPECT_EQ(first.Title(), kScanInit);
    EXPECT_EQ(first.Text(kTrustedLink), kTrustedPlain);
    EXPECT_EQ(first.entry()->Activate(0, 0), 1);
    Pump(300);
    EXPECT_EQ(first.Text(kTrustedLink), kTrustedPlain);
    EXPECT_FALSE(Enabled(first.Item(kTrustedLink)));
  }
  HostedPage second;
  ASSERT_TRUE(second.Create());
  EXPECT_EQ(second.host().subscribed.size(), 2u);
  EXPECT_EQ(second.Title(), kWelcomeTitle);
  EXPECT_EQ(kitResources(), resources);
  second.Activate(false);
  second.Activate(false);
  EXPECT_EQ(CountLines(log, "Initialise"), 1);
  EXPECT_EQ(second.Text(kTrustedLink), TrustedCounted(0));

  // So this page has no engine: its scans fail, and it stays usable.
  second.Click(kStart);
  ASSERT_TRUE(WaitForTitle(second, kScanFail)) << Utf8(second.Title());
  ExpectIdleLook(second, false);
  second.Click(kScan);
  EXPECT_EQ(second.Title(), kScanning);
  ASSERT_TRUE(WaitForTitle(second, kScanFail)) << Utf8(second.Title());
  EXPECT_EQ(CountLines(log, "Initialise"), 1);

  // A page whose window went away answers the host as an idle one.
  ::DestroyWindow(second.page());
  EXPECT_EQ(second.entry()->Activate(0, 0), 1);
  EXPECT_EQ(second.entry()->Deactivate(0, 0), 1);
  EXPECT_EQ(second.entry()->QueryClose(), 1);
}

// The suite's customisation file beside the host hides the report link; the caption is compared
// with its case, the action without.
TEST(InPage, CustomisationFileHidesTheReportLink) {
  const std::wstring folder = ExeFolder() + L"\\Config";
  const std::wstring file = folder + L"\\TessalyCustomize.xml";
  ::CreateDirectoryW(folder.c_str(), nullptr);
  auto items = [](const std::wstring& body) {
    return L"<?xml version=\"1.0\" encoding=\"utf-16\"?>\r\n<Root.TessalyCustomize><Safe>" + body +
           L"</Safe></Root.TessalyCustomize>\r\n";
  };
  auto item = [](const wchar_t* caption, const wchar_t* action) {
    return std::wstring(L"<Item WndCaption=\"") + caption + L"\" Action=\"" + action + L"\"/>";
  };
  struct Case {
    const char* what;
    std::wstring xml;  // empty: no file
    bool hidden;
  } cases[] = {
      {"no file", L"", false},
      {"hide", items(item(L"REPORT_VICIOUS_PLUGIN", L"hide")), true},
      {"HIDE", items(item(L"REPORT_VICIOUS_PLUGIN", L"HIDE")), true},
      {"caption in lower case", items(item(L"report_vicious_plugin", L"hide")), false},
      {"other action", items(item(L"REPORT_VICIOUS_PLUGIN", L"show")), false},
      {"other caption", items(item(L"RESCUE_LINK", L"Hide")), false},
      {"second item", items(item(L"REPORT_VICIOUS_PLUGIN", L"show") + item(L"REPORT_VICIOUS_PLUGIN", L"Hide")), true},
      {"no action", items(L"<Item WndCaption=\"REPORT_VICIOUS_PLUGIN\"/>"), false},
      {"not XML", L"REPORT_VICIOUS_PLUGIN Hide", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.xml.empty())
      ::DeleteFileW(file.c_str());
    else
      ASSERT_TRUE(WriteUtf16(file, c.xml));
    HostedPage page;
    ASSERT_TRUE(page.Create());
    ASSERT_NE(page.Item(kReportLink), nullptr);
    EXPECT_EQ(Shown(page.Item(kReportLink)), !c.hidden);
    EXPECT_TRUE(Shown(page.Item(kTrustedLink)));
  }
}

// Cancel with finds, with bad-rated finds and without finds; cancel while idle; the exit question
// while a scan runs.
TEST(InPage, CancelWithAndWithoutFinds) {
  StallingEngine engine({{L"可清理插件甲", 2}, {L"建议保留插件", 1}, {L"可清理插件乙", 2}});
  ASSERT_TRUE(engine.ok());
  Stall& stall = engine.stall;

  HostedPage page;
  StartPage(page);
  page.Click(kStart);
  ASSERT_TRUE(PumpUntil([&] { return stall.reached.load(); }, kPatienceMs));
  EXPECT_EQ(ListView_GetItemCount(page.Item(kList)), 4);  // two rows under their heading, the keep heading
  ExpectBusyLook(page);
  EXPECT_EQ(ColumnTitle(page.Item(kList), 4), L"");

  {
    MessageBoxUser user(IDCANCEL);
    EXPECT_EQ(page.entry()->QueryClose(), 0);
    ASSERT_TRUE(user.Done());
    EXPECT_TRUE(StartsWith(user.text, L"正在扫描插件，退出后本次扫描将中止。")) << Utf8(user.text);
    EXPECT_EQ(user.caption, L"Tessaly 插件清理");
    EXPECT_EQ(std::set<int>(user.buttons.begin(), user.buttons.end()), (std::set<int>{IDOK, IDCANCEL}));
  }
  {
    MessageBoxUser user(IDOK);
    EXPECT_EQ(page.entry()->QueryClose(), 1);
    EXPECT_TRUE(user.Done());
  }
  EXPECT_FALSE(stall.cancelled);  // the question does not stop the scan
  EXPECT_TRUE(Shown(page.Item(kCancel)));

  page.Click(kCancel);
  EXPECT_TRUE(stall.cancelled);
  EXPECT_EQ(page.Title(), CancelledWithoutBad(3));
  ExpectResultLook(page, true);
  Pump(300);  // a cancelled scan has the last word: no failure shown after it
  EXPECT_EQ(page.Title(), CancelledWithoutBad(3));

  // Cancel while idle: nothing a user sees changes.
  const Look idle = LookOf(page);
  ::SendMessageW(page.page(), WM_COMMAND, MAKEWPARAM(kCancel, BN_CLICKED), 0);
  Pump(200);
  EXPECT_TRUE(LookOf(page) == idle);

  engine.fake.Plugin(engine.toolbars, L"差评插件", 5);
  stall.reached = false;
  page.Click(kScan);
  ASSERT_TRUE(PumpUntil([&] { return stall.reached.load(); }, kPatienceMs));
  page.Click(kCancel);
  EXPECT_EQ(page.Title(), CancelledWithBad(4, 1));
  EXPECT_TRUE(Rows(page.Item(kList))[1].ticked);

  engine.toolbars->entries.clear();
  stall.reached = false;
  page.Click(kScan);
  ASSERT_TRUE(PumpUntil([&] { return stall.reached.load(); }, kPatienceMs));
  page.Click(kCancel);
  EXPECT_EQ(page.Title(), kCancelledNothing);
  EXPECT_EQ(ListView_GetItemCount(page.Item(kList)), 0);
  ExpectResultLook(page, false);
}

// A user in front of the page while a job runs: on a thread of its own it watches the page (its
// reads are sent messages, which the page's thread serves even while a worker keeps it busy) until
// `ready` says so, then clicks the cancel button with the mouse (posted button messages).
class CancelClicker {
 public:
  CancelClicker(const HostedPage& page, std::function<bool()> ready)
      : cancel_(page.Item(kCancel)), ready_(std::move(ready)), thread_([this] { Watch(); }) {}
  ~CancelClicker() {
    stop_ = true;
    thread_.join();
  }
  bool clicked() const { return clicked_; }

 private:
  void Watch() {
    for (const DWORD start = ::GetTickCount(); !stop_ && ::GetTickCount() - start < kPatienceMs; ::Sleep(1)) {
      if (!ready_()) continue;
      RECT r;
      ::GetClientRect(cancel_, &r);
      const LPARAM centre = MAKELPARAM(r.right / 2, r.bottom / 2);
      ::PostMessageW(cancel_, WM_LBUTTONDOWN, MK_LBUTTON, centre);
      ::PostMessageW(cancel_, WM_LBUTTONUP, 0, centre);
      clicked_ = true;
      return;
    }
  }
  HWND cancel_;
  std::function<bool()> ready_;
  std::atomic<bool> stop_{false}, clicked_{false};
  std::thread thread_;
};

// The rows of the list when the page took the cancel command.
struct CancelSeen {
  HWND list;
  int rows = -1;
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR data) {
    auto* seen = reinterpret_cast<CancelSeen*>(data);
    if (message == WM_COMMAND && LOWORD(w) == kCancel) seen->rows = ListView_GetItemCount(seen->list);
    return ::DefSubclassProc(window, message, w, l);
  }
};

// Thousands of finds under one type: a click on the cancel button while their rows come in is
// taken at once and ends the scan before the type's last entry, with at most the find then on its
// way accepted after it; the progress line keeps moving while the rows come. The same for a clean
// of those plug-ins: the click ends it before the next plug-in.
TEST(InPage, CancelMidTypeAndMidClean) {
  HostedPage page;
  StartPage(page);
  HWND list = page.Item(kList), title = page.Item(kTitle);
  CancelSeen seen{list};
  ::SetWindowSubclass(page.page(), &CancelSeen::Proc, 0xCA4C, reinterpret_cast<DWORD_PTR>(&seen));
  auto rows = [&] { return static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); };

  int firstRows = 0;
  std::wstring firstTitle;
  bool progressMoved = false;
  {
    CancelClicker user(page, [&] {
      const int n = rows();
      const std::wstring text = TextOf(title);
      if (n <= 1) return false;  // no find listed yet (the first row is the heading)
      if (firstRows == 0) {
        firstRows = n;
        firstTitle = text;
        return false;
      }
      progressMoved = n > firstRows && text != firstTitle && StartsWith(text, L"正在扫描：");
      return progressMoved;
    });
    page.Click(kStart);
    ASSERT_TRUE(PumpUntil([&] { return user.clicked() && Shown(page.Item(kScan)); }, kPatienceMs))
        << Utf8(page.Title());
  }
  EXPECT_TRUE(progressMoved) << Utf8(firstTitle);
  const int found = ListView_GetItemCount(list) - 1;
  ASSERT_GE(seen.rows, 2);
  EXPECT_LE(ListView_GetItemCount(list) - seen.rows, 1);
  EXPECT_LT(found, kManyPlugins);
  EXPECT_EQ(page.Title(), CancelledWithBad(found, found));

  seen.rows = -1;
  {
    CancelClicker user(page, [&] { return rows() < found - 1; });  // a few plug-ins cleaned
    page.Click(kClean);
    ASSERT_TRUE(PumpUntil([&] { return user.clicked() && Shown(page.Item(kScan)); }, kPatienceMs))
        << Utf8(page.Title());
  }
  ASSERT_GE(seen.rows, 1);
  const int left = ListView_GetItemCount(list);
  EXPECT_LE(seen.rows - left, 1);
  EXPECT_GT(left, 1);
  EXPECT_EQ(page.Title(), Format(L"清理已取消，已成功清理 %d 款插件。", found + 1 - left));
  ::RemoveWindowSubclass(page.page(), &CancelSeen::Proc, 0xCA4C);
}

// What the list went through during a rescan: the rows it held when the first row of the new scan
// came, and when it took a message posted to it right after the scan command.
struct RescanWatch {
  static constexpr UINT kPosted = WM_APP + 0x4C;
  int rowsAtFirstInsert = -1;
  int rowsAtPosted = -1;
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR data) {
    auto* watch = reinterpret_cast<RescanWatch*>(data);
    if (message == LVM_INSERTITEMW && watch->rowsAtFirstInsert < 0)
      watch->rowsAtFirstInsert = ListView_GetItemCount(window);
    if (message == kPosted) {
      watch->rowsAtPosted = ListView_GetItemCount(window);
      return 0;
    }
    return ::DefSubclassProc(window, message, w, l);
  }
};

// A rescan over thousands of rows: the page goes on taking its queue while the previous rows go (a
// message posted right after the scan command is served before they are all gone), and the new
// scan's first row comes into an empty list. A cancel while the old rows go ends with the list
// empty and the page idle; so does the page's release, without hanging the host.
TEST(InPage, RescanOfALongList) {
  HostedPage page;
  StartPage(page);
  HWND list = page.Item(kList);
  const std::wstring finished = FinishedWithBad(kManyPlugins, kManyPlugins);
  page.Click(kStart);
  ASSERT_TRUE(WaitForTitle(page, finished)) << Utf8(page.Title());
  ASSERT_EQ(ListView_GetItemCount(list), kManyPlugins + 1);

  RescanWatch watch;
  ASSERT_TRUE(::SetWindowSubclass(list, &RescanWatch::Proc, 0x4C57, reinterpret_cast<DWORD_PTR>(&watch)));
  page.Click(kScan);
  ::PostMessageW(list, RescanWatch::kPosted, 0, 0);
  ASSERT_TRUE(WaitForTitle(page, finished)) << Utf8(page.Title());
  ::RemoveWindowSubclass(list, &RescanWatch::Proc, 0x4C57);
  EXPECT_GT(watch.rowsAtPosted, 0);
  EXPECT_EQ(watch.rowsAtFirstInsert, 0);
  EXPECT_EQ(ListView_GetItemCount(list), kManyPlugins + 1);

  page.Click(kScan);
  page.Click(kCancel);
  ASSERT_TRUE(PumpUntil([&] { return Shown(page.Item(kScan)); }, kPatienceMs)) << Utf8(page.Title());
  EXPECT_EQ(page.Title(), kCancelledNothing);
  EXPECT_EQ(ListView_GetItemCount(list), 0);

  page.Click(kScan);
  ASSERT_TRUE(WaitForTitle(page, finished)) << Utf8(page.Title());
  page.Click(kScan);
  page.Release();
}

// The host's examination: 4029 stops a running scan and holds the page; a scan command then only
// shows the kit's message box; 4030 gives the page back; 4029 while idle does nothing.
TEST(InPage, HostExamination) {
  StallingEngine engine({{L"可清理插件甲", 2}, {L"可清理插件乙", 2}}, 1);
  ASSERT_TRUE(engine.ok());
  Stall& stall = engine.stall;

  HostedPage page;
  StartPage(page);
  ::SendMessageW(page.page(), kMsgExaminationStarted, 0, 0);
  Pump(100);
  EXPECT_EQ(page.Title(), kWelcomeTitle);
  EXPECT_TRUE(Shown(page.Item(kStart)));

  page.Click(kStart);
  ASSERT_TRUE(PumpUntil([&] { return stall.reached.load(); }, kPatienceMs));
  EXPECT_GT(ListView_GetItemCount(page.Item(kList)), 0);
  ::SendMessageW(page.page(), kMsgExaminationStarted, 0, 0);
  EXPECT_TRUE(stall.cancelled);
  EXPECT_EQ(::WaitForSingleObject(stall.thread, 0), WAIT_OBJECT_0);  // stopped and waited for
  EXPECT_EQ(page.Title(), kExamination);
  EXPECT_EQ(ListView_GetItemCount(page.Item(kList)), 0);
  EXPECT_TRUE(Enabled(page.Item(kClean)));
  EXPECT_TRUE(Enabled(page.Item(kTrust)));
  EXPECT_FALSE(Shown(page.Item(kCancel)));
  EXPECT_FALSE(Shown(page.Item(kProgress)));
  EXPECT_TRUE(Shown(page.Item(kScan)));
  EXPECT_EQ(page.Text(kScan), kRescan);
  EXPECT_TRUE(Shown(page.Item(kStatusPicture)));
  EXPECT_EQ(page.Text(kTrustedLink), kTrustedPlain);
  EXPECT_FALSE(Enabled(page.Item(kTrustedLink)));
  EXPECT_FALSE(Enabled(page.Item(kReportLink)));
  Pump(300);
  EXPECT_EQ(page.Title(), kExamination);

  // The user presses the scan button during the examination: a message box, no scan.
  const int enumerations = engine.stalling.calls;
  {
    MessageBoxUser user(IDOK);
    page.Click(kScan);
    ASSERT_TRUE(user.Done());
    EXPECT_EQ(user.text, kExamination);
    EXPECT_EQ(user.caption, TextOf(page.page()));
    EXPECT_EQ(user.buttons, std::vector<int>{IDOK});
  }
  Pump(200);
  EXPECT_EQ(engine.stalling.calls, enumerations);
  EXPECT_EQ(page.Title(), kExamination);
  EXPECT_FALSE(Shown(page.Item(kCancel)));

  ::SendMessageW(page.page(), kMsgExaminationFinished, 0, 0);
  EXPECT_EQ(page.Title(), kScanInit);
  EXPECT_EQ(page.Text(kScan), kScanButton);
  EXPECT_FALSE(Shown(page.Item(kStatusPicture)));
  EXPECT_TRUE(Shown(page.Item(kList)));  // the results view stays
  EXPECT_EQ(page.Text(kTrustedLink), kTrustedPlain);
  EXPECT_FALSE(Enabled(page.Item(kTrustedLink)));
  EXPECT_FALSE(Enabled(page.Item(kReportLink)));

  page.Click(kScan);
  ASSERT_TRUE(WaitForTitle(page, FinishedWithoutBad(2))) << Utf8(page.Title());
  ExpectResultLook(page, true);

  // 4029 while idle changes nothing, and the next scan runs without a message box.
  const Look idle = LookOf(page);
  ::SendMessageW(page.page(), kMsgExaminationStarted, 0, 0);
  Pump(200);
  EXPECT_TRUE(LookOf(page) == idle);
  {
    MessageBoxUser user(IDOK, 1500);
    page.Click(kScan);
    EXPECT_FALSE(user.Done());
  }
  ASSERT_TRUE(WaitForTitle(page, FinishedWithoutBad(2))) << Utf8(page.Title());
}

// The progress throttle, by the page's own clock (the tick at which it last let a report through):
// no report reaches the screen within 70 ms of the last one shown, a report that comes later is
// shown, a held-back report changes nothing, and 0 per cent puts the bar at 1.
TEST(InPage, ProgressThrottle) {
  FakeEngine fake;
  ASSERT_TRUE(fake.ok());
  constexpr DWORD kInterval = 70;
  constexpr int kTotal = 12;
  struct Report {
    DWORD before;  // the tick just before the report was made
    DWORD shownAt;
    int current;
    std::wstring title;
    int bar;
  };
  std::vector<Report> reports;
  Report start{};
  HWND title = nullptr, bar = nullptr, window = nullptr;
  auto look = [&](Report& r) {
    r.title = TextOf(title);
    r.bar = static_cast<int>(::SendMessageW(bar, PBM_GETPOS, 0, 0));
    r.shownAt = static_cast<DWORD>(::SendMessageW(window, kMsgProgressShownAt, 0, 0));
  };
  ScriptedType reporting(L"浏览器工具栏", [&](AntiPluginProgress progress, void* context) {
    look(start);
    auto report = [&](int current) {
      Report r{};
      r.current = current;
      const std::wstring text = L"报告 " + std::to_wstring(reports.size());
      r.before = ::GetTickCount();
      progress(context, 0, text.c_str(), current, kTotal);
      look(r);
      reports.push_back(r);
      return r.title == L"正在扫描：" + text;
    };
    // Waits until a report is due by the page's clock.
    auto waitUntilDue = [&] {
      const DWORD last = static_cast<DWORD>(::SendMessageW(window, kMsgProgressShownAt, 0, 0));
      while (::GetTickCount() - last <= kInterval) ::Sleep(1);
    };
    waitUntilDue();
    report(6);  // 50 per cent
    waitUntilDue();
    report(0);  // then 0 per cent
    // Back to back until one is held back; a report takes far less than the interval, so this
    // ends at the first or after a few on any machine of ours.
    for (int i = 1; i < 200 && report(i % kTotal);) ++i;
    waitUntilDue();
    report(kTotal - 1);
    return true;
  });
  fake.Add(&reporting);

  HostedPage page;
  StartPage(page);
  title = page.Item(kTitle);
  bar = page.Item(kProgress);
  window = page.page();
  page.Click(kStart);
  ASSERT_TRUE(WaitForTitle(page, kNothingFound)) << Utf8(page.Title());

  // The type's own report (0 per cent) came first and was shown.
  EXPECT_EQ(start.title, L"正在扫描：浏览器工具栏");
  EXPECT_EQ(start.bar, 1);
  ASSERT_GE(reports.size(), 4u);
  DWORD shownAt = start.shownAt;
  std::wstring shownTitle = start.title;
  int shownBar = start.bar, held = 0;
  for (size_t i = 0; i < reports.size(); ++i) {
    const Report& r = reports[i];
    SCOPED_TRACE("report " + std::to_string(i));
    if (r.title == L"正在扫描：报告 " + std::to_wstring(i)) {
      EXPECT_GT(r.shownAt - shownAt, kInterval);
      EXPECT_LE(r.shownAt - r.before, ::GetTickCount() - r.before);  // taken by the report itself
      EXPECT_EQ(r.bar, std::max(1, std::min(98, r.current * 100 / kTotal)));
      shownAt = r.shownAt;
      shownTitle = r.title;
      shownBar = r.bar;
    } else {
      ++held;
      EXPECT_LE(r.before - shownAt, kInterval) << "a report due was held back";
      EXPECT_EQ(r.shownAt, shownAt);
      EXPECT_EQ(r.title, shownTitle);
      EXPECT_EQ(r.bar, shownBar);
    }
  }
  EXPECT_EQ(reports[0].title, L"正在扫描：报告 0");
  EXPECT_EQ(reports[1].title, L"正在扫描：报告 1");
  EXPECT_EQ(reports[1].bar, 1);  // 0 per cent right after 50 per cent
  EXPECT_GE(held, 1);
  EXPECT_EQ(reports.back().title, L"正在扫描：报告 " + std::to_wstring(reports.size() - 1));
}

// Statuses the page shows for others (trusted and untrusted plug-ins) and a kind it does not know.
TEST(InPage, StatusKindsOutsideTheScan) {
  StallingEngine engine({{L"可清理插件甲", 2}, {L"可清理插件乙", 2}});
  ASSERT_TRUE(engine.ok());
  Stall& stall = engine.stall;

  HostedPage page;
  StartPage(page);
  const int zero = 0, one = 1, two = 2;

  // Kind 13 with 0 (or without a number) changes no text and, the list being empty, disables
  // the clean and trust buttons.
  ASSERT_TRUE(Enabled(page.Item(kClean)));
  page.ShowStatus(13, &zero);
  EXPECT_EQ(page.Title(), kWelcomeTitle);
  EXPECT_FALSE(Enabled(page.Item(kClean)));
  EXPECT_FALSE(Enabled(page.Item(kTrust)));

  // Kind 14 with 0 changes no text and, the list having rows, enables them.
  page.Click(kStart);
  ASSERT_TRUE(PumpUntil([&] { return stall.reached.load(); }, kPatienceMs));
  ASSERT_GT(ListView_GetItemCount(page.Item(kList)), 0);
  ASSERT_FALSE(Enabled(page.Item(kClean)));
  const std::wstring scanning = page.Title();
  page.ShowStatus(14, &zero);
  EXPECT_EQ(page.Title(), scanning);
  EXPECT_TRUE(Enabled(page.Item(kClean)));
  EXPECT_TRUE(Enabled(page.Item(kTrust)));
  page.ShowStatus(13, nullptr);  // rows: nothing to disable
  EXPECT_TRUE(Enabled(page.Item(kClean)));
  EXPECT_EQ(page.Title(), scanning);

  page.Click(kCancel);
  ASSERT_EQ(page.Title(), CancelledWithoutBad(2));
  const HBITMAP cancelled = PictureOf(page.Item(kStatusPicture));
  ASSERT_NE(cancelled, nullptr);
  ASSERT_TRUE(Shown(page.Item(kStatusPicture)));

  // A prompt without picture ("TrustPluginSuccess" in this suite) leaves the earlier one.
  page.ShowStatus(13, &one);
  EXPECT_EQ(page.Title(), L"信任成功，已信任插件 1 款。");
  EXPECT_EQ(PictureOf(page.Item(kStatusPicture)), cancelled);
  EXPECT_TRUE(Shown(page.Item(kStatusPicture)));
  page.ShowStatus(14, &two);
  EXPECT_EQ(page.Title(), L"已取消信任 2 款插件，它们将重新出现在扫描结果中。");
  EXPECT_NE(PictureOf(page.Item(kStatusPicture)), cancelled);
  EXPECT_NE(PictureOf(page.Item(kStatusPicture)), nullptr);
  EXPECT_TRUE(Shown(page.Item(kStatusPicture)));

  // Kind 15 changes nothing but still brings the page's one repaint, 500 ms after the last update:
  // a second update before the first one's repaint was due moves it.
  PaintRecorder paints(page.page());
  page.ShowStatus(15, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return !paints.paints.empty(); }, kPatienceMs));  // the earlier updates' repaint
  const Look before = LookOf(page);
  bool moved = false;
  for (int round = 0; round < 5 && !moved; ++round) {
    paints.paints.clear();
    ::ValidateRect(page.page(), nullptr);
    const DWORD first = ::GetTickCount();
    page.ShowStatus(15, nullptr);
    Pump(200);
    const DWORD sent = ::GetTickCount();
    page.ShowStatus(15, nullptr);
    // A machine that stalled past the first repaint's due time leaves nothing to tell: again.
    if (!paints.paints.empty() || ::GetTickCount() - first >= 500) continue;
    moved = true;
    ASSERT_TRUE(PumpUntil([&] { return !paints.paints.empty(); }, kPatienceMs));
    EXPECT_GE(paints.paints.front() - sent, 500u);
  }
  EXPECT_TRUE(moved);
  EXPECT_TRUE(LookOf(page) == before);
}

// The rows the list draws when it is made to paint now; none while its redraw is off.
int RowsDrawnNow(HWND page, HWND list) {
  struct Count {
    HWND list;
    int rows = 0;
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR data) {
      auto* count = reinterpret_cast<Count*>(data);
      if (message == WM_DRAWITEM && reinterpret_cast<const DRAWITEMSTRUCT*>(l)->hwndItem == count->list) ++count->rows;
      return ::DefSubclassProc(window, message, w, l);
    }
  } count{list};
  ::SetWindowSubclass(page, &Count::Proc, 0xD4A7, reinterpret_cast<DWORD_PTR>(&count));
  ::RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  ::RemoveWindowSubclass(page, &Count::Proc, 0xD4A7);
  return count.rows;
}

// The rows found before a pause of the scan are drawn during the pause, and the list draws again
// when the scan has ended.
TEST(InPage, RowsDrawnWhileTheScanPauses) {
  StallingEngine engine({{L"可清理插件甲", 2}, {L"差评插件乙", 5}});
  ASSERT_TRUE(engine.ok());
  Stall& stall = engine.stall;

  HostedPage page;
  StartPage(page);
  HWND list = page.Item(kList);
  page.Click(kStart);
  ASSERT_TRUE(PumpUntil([&] { return stall.reached.load(); }, kPatienceMs));
  ASSERT_EQ(ListView_GetItemCount(list), 4);  // two headings, two plug-ins
  EXPECT_TRUE(PumpUntil([&] { return RowsDrawnNow(page.page(), list) == 4; }, kPatienceMs));
  page.Click(kCancel);
  ASSERT_EQ(page.Title(), CancelledWithBad(2, 1));
  EXPECT_EQ(RowsDrawnNow(page.page(), list), 4);
}

// Release while the scan thread is held in the engine: no crash, no deadlock, no thread left, and
// the hold ended because the page cancelled it, not because it ran out.
TEST(InPage, ReleaseWhileStalled) {
  StallingEngine engine({{L"可清理插件甲", 2}});
  ASSERT_TRUE(engine.ok());
  Stall& stall = engine.stall;

  HostedPage page;
  StartPage(page);
  page.Click(kStart);
  ASSERT_TRUE(PumpUntil([&] { return stall.reached.load(); }, kPatienceMs));
  HWND window = page.page();
  page.Release();
  EXPECT_FALSE(::IsWindow(window));
  EXPECT_EQ(::GetWindow(page.parent(), GW_CHILD), nullptr);
  EXPECT_TRUE(stall.cancelled);
  EXPECT_EQ(::WaitForSingleObject(stall.thread, 0), WAIT_OBJECT_0);
  Pump(300);
}

// Release while found plug-ins are being handed over one by one: the scan stops before the type's
// last entry and its thread has ended when Release returns.
TEST(InPage, ReleaseWhileDelivering) {
  FakeEngine fake;
  ASSERT_TRUE(fake.ok());
  // Holds the scan thread at one entry until the test lets it go, so that Release comes while the
  // entries after it are being handed over, whatever the machine's speed.
  class GatedType : public ScriptedType {
   public:
    GatedType() : ScriptedType(L"浏览器工具栏", [this](AntiPluginProgress, void*) {
      ::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentThread(), ::GetCurrentProcess(), &thread, SYNCHRONIZE,
                        FALSE, 0);
      return true;
    }) {}
    ~GatedType() {
      if (thread) ::CloseHandle(thread);
      ::CloseHandle(go);
    }
    int CONTRACT_CALL GetEntry(int index, IAntiPluginEntry** out) override {
      ++handedOut;
      if (index == kGate) {
        reached = true;
        ::WaitForSingleObject(go, kPatienceMs);
      }
      return ScriptedType::GetEntry(index, out);
    }
    const int kGate = 10;
    HANDLE thread = nullptr;
    HANDLE go = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<bool> reached{false};
    std::atomic<int> handedOut{0};
  } many;
  constexpr int kPlugins = 1000;
  for (int i = 0; i < kPlugins; ++i) {
    fake::Entry* entry = fake.engine.AddEntry(L"插件 " + std::to_wstring(i));
    entry->props.Set(L"CleanType", std::to_wstring(1 + i % 5));
    entry->props.Set(L"LegacyID", std::to_wstring(1000 + i));
    many.entries.push_back(entry);
  }
  fake.Add(&many);

  HostedPage page;
  StartPage(page);
  page.Click(kStart);
  ASSERT_TRUE(PumpUntil([&] { return many.reached.load(); }, kPatienceMs));
  ::SetEvent(many.go);
  page.Release();
  ASSERT_NE(many.thread, nullptr);
  EXPECT_EQ(::WaitForSingleObject(many.thread, 0), WAIT_OBJECT_0);
  EXPECT_LT(many.handedOut.load(), kPlugins);
  Pump(300);
}

// Without the detection engine a scan ends at once without any callback: the page says the scan
// failed and stays usable.
TEST(InPage, NoDetectionEngine) {
  HostedPage page;
  StartPage(page);
  EXPECT_EQ(page.Text(kTrustedLink), TrustedCounted(0));
  page.Click(kStart);
  ASSERT_TRUE(WaitForTitle(page, kScanFail)) << Utf8(page.Title());
  ExpectIdleLook(page, false);
  EXPECT_TRUE(Shown(page.Item(kStatusPicture)));
  page.Click(kScan);
  EXPECT_EQ(page.Title(), kScanning);
  ASSERT_TRUE(WaitForTitle(page, kScanFail)) << Utf8(page.Title());
  ExpectIdleLook(page, false);
  EXPECT_EQ(page.entry()->QueryClose(), 1);
}

// Without the UI kit the page still works, with reduced looks: no UI configuration (its texts are
// empty), no rich title (the final texts do not appear), no message boxes (the exit question
// answers "stay" while a scan runs).
TEST(InPage, NoUiKit) {
  FakeEngine fake;
  ASSERT_TRUE(fake.ok());
  fake::Type* toolbars = fake.engine.AddType(L"浏览器工具栏");
  fake.Plugin(toolbars, L"差评插件", 5);
  fake.Plugin(toolbars, L"可清理插件", 2);
  Stall stall;
  ScriptedType stalling(L"开机启动项", stall.Script());
  fake.Add(&stalling);

  ASSERT_EQ(::GetModuleHandleW(L"Skivra.dll"), nullptr);
  HostedPage page;
  StartPage(page);
  EXPECT_EQ(page.Title(), kWelcomeTitle);  // the string table is the module's own
  EXPECT_EQ(page.Text(kTrustedLink), TrustedCounted(0));
  page.Click(kStart);
  ASSERT_TRUE(PumpUntil([&] { return stall.reached.load(); }, kPatienceMs));
  ExpectBusyLook(page);
  {
    MessageBoxUser user(IDOK, 1000);
    EXPECT_EQ(page.entry()->QueryClose(), 0);
    EXPECT_FALSE(user.Done());
  }
  page.Click(kCancel);
  ASSERT_TRUE(page.WaitForIdle());
  EXPECT_EQ(page.Title(), L"");
  const std::vector<Row> rows = Rows(page.Item(kList));
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].text[0], L"差评插件（1）");
  EXPECT_EQ(rows[1].text[0], L"差评插件");
  EXPECT_TRUE(rows[1].ticked);
  EXPECT_EQ(rows[1].text[3], L"");
  ExpectResultLook(page, true);
  EXPECT_EQ(page.Text(kClean), kCleanButton);
}

}  // namespace

int main(int argc, char** argv) {
  return RunTestsAndScenarios(argc, argv, "InPage.*");
}
