// The ends of the page's jobs: the host's examination and the host's close while a question of the
// clean job is up, the shell after a clean that ended it, trusting while a clean runs, and a
// confirmation that cannot be shown. Each scenario runs in a suite folder and a host process of its
// own (the page starts its engine once per process), with the fake detection engine.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/engine/EngineTestSupport.h"
#include "tests/engine/fakes/FakeEngine.h"
#include "tests/page/PageHarness.h"
#include "tests/page/StandInShell.h"
#include "tests/page/SuiteLayout.h"

using namespace pagetest;

namespace {

constexpr wchar_t kExamination[] = L"电脑体检正在检查插件，请在体检结束后再扫描。";
constexpr wchar_t kConfirmText[] = L"确认文本";
constexpr UINT kMsgTrustLink = 2010;
constexpr UINT kMsgHostClose = WM_APP + 70;  // the test host's own "close the page" request
constexpr unsigned kShellRestartFlag = 2;  // the entry's clean needs the shell ended
constexpr int kConfirmRepairButton = 1;
constexpr int kKitOk = 1;
constexpr int kKitTextId = 1100;
constexpr int kConfirmTextId = 2069;
constexpr DWORD kPatience = 5000;  // a handler that has not returned by then never will

// ---- The fake detection engine: the layout's Sorvane.dll hands the page these objects.

// An entry that notes the thread its confirmation is read on (the clean worker) and can hold the
// clean inside its Clean until the page window is gone or `release` is set.
class JobEntry : public fake::Entry {
 public:
  explicit JobEntry(const std::wstring& title) : fake::Entry(title) {}
  ~JobEntry() {
    if (worker) ::CloseHandle(worker);
  }
  int CONTRACT_CALL GetProperty(const wchar_t* name, wchar_t* buffer, int capacity) override {
    if (!worker && std::wstring(name) == L"IsConfirm") NoteWorker();
    return fake::Entry::GetProperty(name, buffer, capacity);
  }
  int CONTRACT_CALL Clean(int zero) override {
    NoteWorker();
    if (holdWhile) {
      held = true;
      for (int i = 0; i < 2000 && !release && ::IsWindow(holdWhile); ++i) ::Sleep(10);
    }
    return fake::Entry::Clean(zero);
  }
  bool WorkerEnded() const { return worker && ::WaitForSingleObject(worker, 0) == WAIT_OBJECT_0; }

  HWND holdWhile = nullptr;
  std::atomic<bool> held{false}, release{false};
  HANDLE worker = nullptr;

 private:
  void NoteWorker() {
    if (!worker)
      ::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentThread(), ::GetCurrentProcess(), &worker, SYNCHRONIZE,
                        FALSE, 0);
  }
};

class JobEngine {
 public:
  JobEngine() : binding_(ExeFolder() + L"\\Sorvane.dll") {
    fake::SetCurrentEngine(&engine);
    type = engine.AddType(L"浏览器工具栏");
    type->safe = engine.AddSafeCollection();
    engine.control.types.push_back(type);
  }
  ~JobEngine() { fake::SetCurrentEngine(nullptr); }
  bool ok() const { return binding_.ok(); }

  // A bad-rated plug-in: found ticked.
  JobEntry* Plugin(const std::wstring& title, unsigned flags = 0) {
    entries_.push_back(std::make_unique<JobEntry>(title));
    JobEntry* entry = entries_.back().get();
    entry->props.Set(L"CleanType", L"5");
    entry->props.Set(L"LegacyID", std::to_wstring(1000 + entries_.size()));
    entry->flags = flags;
    type->entries.push_back(entry);
    return entry;
  }
  static void AsksForConfirmation(JobEntry* entry) {
    entry->props.Set(L"IsConfirm", L"true");
    entry->props.Set(L"PluginConfirmText", kConfirmText);
  }

  fake::Engine engine;
  fake::Type* type = nullptr;

 private:
  enginetest::FakeSorvaneBinding binding_;
  std::vector<std::unique_ptr<JobEntry>> entries_;
};

// ---- A user in front of the screen who answers every dialog of the UI thread through `answer`,
// which may also act on the page before it answers.

class Responder {
 public:
  struct Box {
    HWND window;
    bool confirmation;  // the engine's confirm dialog, else a message box of the UI kit
    std::wstring text;
  };
  explicit Responder(std::function<void(const Box&)> answer)
      : ui_(::GetCurrentThreadId()), answer_(std::move(answer)), thread_([this] { Run(); }) {}
  ~Responder() {
    stop_ = true;
    thread_.join();
  }
  static void Press(HWND box, int button) {
    ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(box, button)));
  }

 private:
  void Run() {
    while (!stop_) {
      ::EnumThreadWindows(ui_, &Responder::Visit, reinterpret_cast<LPARAM>(this));
      ::Sleep(20);
    }
  }
  static BOOL CALLBACK Visit(HWND window, LPARAM self) {
    auto* me = reinterpret_cast<Responder*>(self);
    wchar_t cls[32] = {};
    ::GetClassNameW(window, cls, 32);
    if (std::wstring(cls) != L"#32770" || !::IsWindowVisible(window) || me->seen_.count(window)) return TRUE;
    HWND confirmText = ::GetDlgItem(window, kConfirmTextId);
    HWND kitText = ::GetDlgItem(window, kKitTextId);
    if (!confirmText && !kitText) return TRUE;
    me->seen_.insert(window);
    Box box{window, confirmText != nullptr, TextOf(confirmText ? confirmText : kitText)};
    me->answer_(box);
    return TRUE;
  }

  DWORD ui_;
  std::function<void(const Box&)> answer_;
  std::set<HWND> seen_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// A failure seen on the user's thread while the UI thread is stuck: said, and the host ends.
[[noreturn]] void Stuck(const char* what) {
  std::fprintf(stderr, "STUCK: %s\n", what);
  std::fflush(stderr);
  ::ExitProcess(3);
}

// ---- The host: a page created, activated and scanned, and the host's own close request.

void ScanPage(HostedPage& page, int rows) {
  ASSERT_TRUE(page.Create());
  page.Activate();
  page.Click(kStart);
  ASSERT_TRUE(page.WaitForIdle());
  ASSERT_TRUE(PumpUntil([&] { return ListView_GetItemCount(page.Item(kList)) == rows; }, 5000));
}

void Clean(HostedPage& page) { ::SendMessageW(page.page(), WM_COMMAND, MAKEWPARAM(kClean, BN_CLICKED), 0); }

// The host closes the page the way it does from its own close box: it asks, then releases.
class HostClose {
 public:
  explicit HostClose(HostedPage& page) : page_(page) {
    ::SetWindowSubclass(page_.parent(), &HostClose::Proc, 1, reinterpret_cast<DWORD_PTR>(this));
  }
  ~HostClose() { ::RemoveWindowSubclass(page_.parent(), &HostClose::Proc, 1); }
  void Request() { ::PostMessageW(page_.parent(), kMsgHostClose, 0, 0); }
  std::atomic<bool> released{false};

 private:
  static LRESULT CALLBACK Proc(HWND w, UINT message, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data) {
    auto* me = reinterpret_cast<HostClose*>(data);
    if (message == kMsgHostClose && me->page_.entry() && me->page_.entry()->QueryClose() == 1) {
      me->page_.Release();
      me->released = true;
      return 0;
    }
    return ::DefSubclassProc(w, message, wp, lp);
  }
  HostedPage& page_;
};

// ---- The scenarios.

struct Scenario {
  const char* name;
};
void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.name; }

class PageJobs : public ::testing::TestWithParam<Scenario> {};

TEST_P(PageJobs, RunsInASuiteOfItsOwn) {
  LayoutSpec spec;
  spec.engine = Engine::kFake;
  SuiteLayout layout(spec);
  ASSERT_TRUE(layout.ok()) << layout.error();
  const ChildRun run = RunInLayout(layout, std::string("InPageJob.") + GetParam().name, 90000);
  const bool passed = run.ended && run.exitCode == 0 && run.output.find("[  PASSED  ] 1 test") != std::string::npos;
  EXPECT_TRUE(passed) << (run.ended ? "" : "the scenario did not end within 90 s\n") << run.output;
}

INSTANTIATE_TEST_SUITE_P(Page, PageJobs,
                         ::testing::Values(Scenario{"ExaminationWhileAConfirmationIsUp"},
                                           Scenario{"CloseWhileAConfirmationIsUp"},
                                           Scenario{"CloseDuringACleanThatEndedTheShell"},
                                           Scenario{"TrustWaitsForTheClean"},
                                           Scenario{"ConfirmationThatCannotBeShownSkipsThePlugin"}),
                         [](const ::testing::TestParamInfo<Scenario>& info) { return std::string(info.param.name); });

// The host's examination starts while the clean waits for the user's confirmation: the message
// returns at once, the answer given afterwards cleans nothing, and once the worker has ended the
// page shows the examination.
TEST(InPageJob, ExaminationWhileAConfirmationIsUp) {
  JobEngine engine;
  ASSERT_TRUE(engine.ok());
  JobEntry* asks = engine.Plugin(L"确认插件");
  JobEngine::AsksForConfirmation(asks);
  HostedPage page;
  ScanPage(page, 2);

  Responder user([&](const Responder::Box& box) {
    if (!box.confirmation) return;
    DWORD_PTR result = 0;
    if (!::SendMessageTimeoutW(page.page(), kMsgExaminationStarted, 0, 0, SMTO_NORMAL, kPatience, &result))
      Stuck("the examination message did not return while the confirmation was up");
    Responder::Press(box.window, kConfirmRepairButton);
  });
  Clean(page);
  ASSERT_TRUE(PumpUntil([&] { return page.Title() == kExamination; }, 20000)) << Utf8(page.Title());
  EXPECT_TRUE(asks->WorkerEnded());
  EXPECT_EQ(asks->cleanCalls, 0);
  EXPECT_EQ(asks->decisions, std::vector<int>{2});
  EXPECT_TRUE(Shown(page.Item(kScan)));
  EXPECT_FALSE(Shown(page.Item(kCancel)));
}

// The host is closed (and the user confirms leaving) while the clean, which ended the shell, waits
// for the user's confirmation: the release returns at once, the answer given afterwards cleans
// nothing, the worker ends and the shell is started again.
TEST(InPageJob, CloseWhileAConfirmationIsUp) {
  JobEngine engine;
  ASSERT_TRUE(engine.ok());
  JobEntry* asks = engine.Plugin(L"确认插件", kShellRestartFlag);
  JobEngine::AsksForConfirmation(asks);
  ASSERT_TRUE(UseStandInShell());
  HostedPage page;
  ScanPage(page, 2);
  HostClose host(page);

  std::atomic<HWND> confirmation{nullptr};
  std::atomic<int> kitBoxes{0};
  Responder user([&](const Responder::Box& box) {
    if (box.confirmation) {
      confirmation = box.window;
      host.Request();
      return;
    }
    ++kitBoxes;  // the shell question, then the exit question
    Responder::Press(box.window, kKitOk);
    if (!confirmation) return;
    for (DWORD waited = 0; !host.released; waited += 10) {
      if (waited > kPatience) Stuck("the release did not return while the confirmation was up");
      ::Sleep(10);
    }
    Responder::Press(confirmation, kConfirmRepairButton);
  });
  Clean(page);
  ASSERT_TRUE(PumpUntil([&] { return host.released && asks->WorkerEnded() && ShellStarted(); }, 20000))
      << "released " << host.released << ", worker ended " << asks->WorkerEnded() << ", shell " << ShellStarted();
  EXPECT_EQ(kitBoxes, 2);
  EXPECT_EQ(asks->cleanCalls, 0);
  EXPECT_EQ(asks->decisions, std::vector<int>{2});
  EXPECT_EQ(::GetWindow(page.parent(), GW_CHILD), nullptr);
  Pump(200);
}

// A clean that ended the shell is running when the host is closed and the user confirms leaving:
// the job ends without its finish, and the shell is started again all the same.
TEST(InPageJob, CloseDuringACleanThatEndedTheShell) {
  JobEngine engine;
  ASSERT_TRUE(engine.ok());
  JobEntry* held = engine.Plugin(L"需要重启资源管理器的插件", kShellRestartFlag);
  ASSERT_TRUE(UseStandInShell());
  HostedPage page;
  ScanPage(page, 2);
  held->holdWhile = page.page();
  {
    MessageBoxUser user(IDOK);
    Clean(page);
    ASSERT_TRUE(user.Done());
    EXPECT_NE(user.text.find(L"资源管理器"), std::wstring::npos);
  }
  ASSERT_TRUE(PumpUntil([&] { return held->held.load(); }, 10000));
  EXPECT_FALSE(ShellStarted());
  {
    MessageBoxUser user(IDOK);
    ASSERT_EQ(page.entry()->QueryClose(), 1);
    ASSERT_TRUE(user.Done());
  }
  page.Release();
  EXPECT_TRUE(held->WorkerEnded());
  EXPECT_TRUE(PumpUntil([] { return ShellStarted(); }, 10000));
}

// While a clean runs, the trust link of a plug-in in the job does nothing (it would be cleaned all
// the same), and showing the page does not read the engine's trust list.
TEST(InPageJob, TrustWaitsForTheClean) {
  JobEngine engine;
  ASSERT_TRUE(engine.ok());
  JobEntry* first = engine.Plugin(L"甲插件");
  JobEntry* second = engine.Plugin(L"乙插件");
  HostedPage page;
  ScanPage(page, 3);
  first->holdWhile = second->holdWhile = page.page();
  const int trustReads = engine.type->safe->handedOut();

  // The job holds in the clean of whichever comes first; the other one waits its turn.
  Clean(page);
  ASSERT_TRUE(PumpUntil([&] { return first->held || second->held; }, 10000));
  JobEntry* next = first->held ? second : first;
  const std::wstring title = first->held ? L"乙插件" : L"甲插件";
  const int row = FindRow(Rows(page.Item(kList)), title);
  ASSERT_GE(row, 0);
  ::SendMessageW(page.page(), kMsgTrustLink, static_cast<WPARAM>(row), 0);
  ::ShowWindow(page.page(), SW_HIDE);
  ::ShowWindow(page.page(), SW_SHOW);
  EXPECT_EQ(next->trustCalls, 0);
  EXPECT_EQ(FindRow(Rows(page.Item(kList)), title), row);
  EXPECT_EQ(engine.type->safe->handedOut(), trustReads);

  first->release = second->release = true;
  ASSERT_TRUE(page.WaitForIdle());
  EXPECT_EQ(next->cleanCalls, 1);
  EXPECT_EQ(next->trustCalls, 0);

  // Idle again: showing the page reads the trust list.
  ::ShowWindow(page.page(), SW_HIDE);
  ::ShowWindow(page.page(), SW_SHOW);
  EXPECT_GT(engine.type->safe->handedOut(), trustReads);
}

// Lets no dialog of this thread be created.
std::atomic<int> g_refusedDialogs{0};
LRESULT CALLBACK RefuseDialogs(int code, WPARAM w, LPARAM l) {
  wchar_t cls[32] = {};
  if (code == HCBT_CREATEWND && ::GetClassNameW(reinterpret_cast<HWND>(w), cls, 32) && std::wstring(cls) == L"#32770") {
    ++g_refusedDialogs;
    return 1;
  }
  return ::CallNextHookEx(nullptr, code, w, l);
}

// The confirm dialog cannot be created: the plug-in that asked is skipped, the others are cleaned.
TEST(InPageJob, ConfirmationThatCannotBeShownSkipsThePlugin) {
  JobEngine engine;
  ASSERT_TRUE(engine.ok());
  JobEntry* asks = engine.Plugin(L"确认插件");
  JobEngine::AsksForConfirmation(asks);
  JobEntry* plain = engine.Plugin(L"普通插件");
  HostedPage page;
  ScanPage(page, 3);

  g_refusedDialogs = 0;
  HHOOK hook = ::SetWindowsHookExW(WH_CBT, &RefuseDialogs, nullptr, ::GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  Clean(page);
  const bool idle = page.WaitForIdle();
  ::UnhookWindowsHookEx(hook);
  ASSERT_TRUE(idle);
  EXPECT_GE(g_refusedDialogs, 1);
  EXPECT_EQ(asks->cleanCalls, 0);
  EXPECT_EQ(asks->decisions, std::vector<int>{2});
  EXPECT_EQ(plain->cleanCalls, 1);
  const std::vector<Row> rows = Rows(page.Item(kList));
  EXPECT_GE(FindRow(rows, L"确认插件"), 0);
  EXPECT_LT(FindRow(rows, L"普通插件"), 0);
}

}  // namespace

int main(int argc, char** argv) {
  if (IsStandInShell()) return RunAsStandInShell();
  return RunTestsAndScenarios(argc, argv, "InPageJob.*");
}
