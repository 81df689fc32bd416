// The page under load and over long runs, through its four exports on real windows: many cycles
// of scan, cancel, scan and clean over a data-file engine of a few hundred plug-ins (what the
// process holds afterwards, and how long the page's thread left a message unanswered), pages
// created and released, many of them in the middle of a job, the host's close question while a
// job runs, and the shell after every way a clean that ended it can end. Each scenario runs in a
// suite folder and a host process of its own, because the page starts its engine once per process.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/page/PageHarness.h"
#include "tests/page/StandInShell.h"
#include "tests/page/SuiteLayout.h"
#include "tests/reliability_load/ProcessCounts.h"

using namespace pagetest;
using reliability::ProcessCounts;

namespace {

constexpr int kDefaultCycles = 50;
constexpr int kTypes = 3;
constexpr int kBadPerType = 20;        // found ticked; their clean fails, so every cycle finds them again
constexpr int kCleanablePerType = 60;  // found unticked
constexpr int kKeepPerType = 20;       // held back under the show-all link
constexpr int kBusyReleases = 50;
constexpr int kIdleCreations = 50;
constexpr DWORD kSettleMs = 10000;  // for a worker that has set its end state to leave, and the like

constexpr wchar_t kExitWhileScanning[] = L"正在扫描插件，退出后本次扫描将中止。\n确定要退出吗？";
constexpr wchar_t kExitWhileCleaning[] = L"正在清理插件，退出后本次清理将中止。\n确定要退出吗？";
constexpr wchar_t kAllFailed[] = L"清理失败，所选插件均未能清理。";
constexpr wchar_t kExamination[] = L"电脑体检正在检查插件，请在体检结束后再扫描。";

int Cycles() {
  const std::wstring value = Environment(L"RELIABILITY_CYCLES");
  const int cycles = value.empty() ? kDefaultCycles : _wtoi(value.c_str());
  return cycles > 0 ? cycles : kDefaultCycles;
}

// ---- The engine's data: a few hundred plug-ins over three types.

std::string Plugin(const std::string& key, int id, int cleanType, int score, bool cleanFails, unsigned flags = 0) {
  std::ostringstream out;
  out << "[Plugin]\nKey=" << key << "\nTitle=负载插件 " << key << "\nSort=工具栏\nLegacyScore=" << score
      << "\nCompany=负载测试公司 " << id % 17 << "\nDescription=负载测试用的插件。\nLegacyID=" << id
      << "\nCleanType=" << cleanType << "\nFiles=C:\\Program Files\\Load\\" << key << ".dll\n"
      << "Registries=HKLM\\SOFTWARE\\Load\\" << key << "\n";
  if (cleanFails) out << "CleanFails=1\n";
  if (flags) out << "Flags=" << flags << "\n";
  return out.str();
}

// `shellPlugin`: one more bad-rated plug-in whose clean needs the shell ended.
std::string LoadData(bool shellPlugin = false) {
  std::string data = "# Generated plug-ins of the reliability tests.\n";
  int id = 4000;
  for (int t = 0; t < kTypes; ++t) {
    data += "[Type]\nPluginTypeName=负载类型 " + std::to_string(t) + "\n";
    for (int i = 0; i < kBadPerType; ++i, ++id) data += Plugin("bad-" + std::to_string(id), id, 5, -72, true);
    for (int i = 0; i < kCleanablePerType; ++i, ++id) data += Plugin("cleanable-" + std::to_string(id), id, 2, 45, false);
    for (int i = 0; i < kKeepPerType; ++i, ++id) data += Plugin("keep-" + std::to_string(id), id, 1, 80, false);
  }
  if (shellPlugin) data += Plugin("needs-shell", 9001, 5, -80, false, 2);
  return data;
}

// ---- The host's side.

int RowCount(const HostedPage& page) { return ListView_GetItemCount(page.Item(kList)); }
bool Busy(const HostedPage& page) { return Shown(page.Item(kCancel)); }

void Command(const HostedPage& page, int id) {
  ::SendMessageW(page.page(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
}

// Created, activated (the engine starts) and shown.
void OpenPage(HostedPage& page) {
  ASSERT_TRUE(page.Create());
  page.Activate();
}

void FullScan(HostedPage& page, int button) {
  page.Click(button);
  ASSERT_TRUE(page.WaitForIdle()) << "the scan did not end";
}

// Waits, bounded, for every count to be back at or below `floor`; the counts then.
ProcessCounts SettledAt(const ProcessCounts& floor) {
  ProcessCounts now;
  PumpUntil([&] { return reliability::NoneAbove(now = reliability::CountThisProcess(), floor); }, kSettleMs);
  return now;
}

// Waits, bounded, for the process to run no more than `threads` threads; the number then.
long ThreadsSettledAt(long threads) {
  long now = 0;
  PumpUntil([&] { return (now = reliability::CountThreads()) <= threads; }, kSettleMs);
  return now;
}

// The counts once two looks a moment apart agree (a worker that has just ended may still be leaving).
ProcessCounts Steady() {
  ProcessCounts last = reliability::CountThisProcess();
  for (int i = 0; i < 20; ++i) {
    Pump(250);
    const ProcessCounts now = reliability::CountThisProcess();
    if (reliability::NoneAbove(now, last) && reliability::NoneAbove(last, now)) return now;
    last = now;
  }
  return last;
}

void PrintLine(const char* name, long value) {
  std::printf("%s: %ld\n", name, value);
  std::fflush(stdout);
}

// How long the page's thread leaves a message unanswered: another thread sends it WM_NULL, one
// send after the other, and times each until the page's thread has answered it. A thread that
// neither pumps nor waits in a pumping wait answers nothing, so a send that waits stands for the
// whole stretch the page's thread was deaf.
// What the host's side is doing, for the probe's trace of long stretches.
enum Step { kStepOther, kStepStartScan, kStepRowsCome, kStepCancel, kStepCancelEnds, kStepFullScan, kStepScanEnds,
            kStepClean, kStepCleanEnds, kStepCount };
constexpr const char* kStepNames[kStepCount] = {"other",       "scan click",  "rows coming", "cancel click", "cancel ending",
                                                "scan click 2", "scan ending", "clean",       "clean ending"};
std::atomic<int> g_step{kStepOther};
std::atomic<int> g_cycle{0};

class ResponsivenessProbe {
 public:
  explicit ResponsivenessProbe(HWND page) : page_(page), thread_([this] { Run(); }) {}
  ~ResponsivenessProbe() { Stop(); }
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  // Counting what the process holds keeps the page's thread from answering: not the page's doing.
  void Pause() { active_ = false; }
  void Resume() { active_ = true; }
  long longestMs() const { return longest_.load(); }
  // Each stretch of at least `ms` is written to `trace` with the steps it began and ended in.
  void TraceStretches(FILE* trace, long ms) {
    traceMs_ = ms;
    trace_ = trace;
  }
  long probes() const { return probes_.load(); }

 private:
  void Run() {
    while (!stop_) {
      const bool active = active_;
      const int fromStep = g_step;
      const DWORD start = ::GetTickCount();
      DWORD_PTR result = 0;
      const bool answered =
          ::SendMessageTimeoutW(page_, WM_NULL, 0, 0, SMTO_NORMAL, kPatienceMs, &result) != 0;
      const long took = static_cast<long>(::GetTickCount() - start);
      if (!answered && !::IsWindow(page_)) return;
      if (!active || !active_) continue;
      longest_ = std::max(longest_.load(), took);
      ++probes_;
      if (FILE* trace = trace_; trace && took >= traceMs_)
        std::fprintf(trace, "  cycle %d: %ld ms unanswered, from %s to %s\n", g_cycle.load(), took,
                     kStepNames[fromStep], kStepNames[g_step.load()]);
      ::Sleep(5);
    }
  }

  HWND page_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> active_{true};
  std::atomic<long> longest_{0};
  std::atomic<long> probes_{0};
  std::atomic<FILE*> trace_{nullptr};
  std::atomic<long> traceMs_{0};
  std::thread thread_;
};

// ---- Scenarios, each in a host process of its own (started by the cases at the end).

// One cycle: a scan cancelled once rows have come, a full scan, a clean of the ticked rows (whose
// cleans all fail, so that the next cycle finds the same plug-ins).
struct CycleTimes {
  DWORD cancelled = 0, scanned = 0, cleaned = 0;
};

void Cycle(HostedPage& page, int number, int* fullRows, CycleTimes* times) {
  DWORD mark = ::GetTickCount();
  auto lap = [&mark] {
    const DWORD now = ::GetTickCount();
    const DWORD took = now - mark;
    mark = now;
    return took;
  };
  g_cycle = number;
  g_step = kStepStartScan;
  page.Click(number == 1 ? kStart : kScan);
  g_step = kStepRowsCome;
  PumpUntil([&] { return RowCount(page) >= 10 || !Busy(page); }, kPatienceMs);
  g_step = kStepCancel;
  page.Click(kCancel);
  g_step = kStepCancelEnds;
  ASSERT_TRUE(page.WaitForIdle()) << "cycle " << number << ": the cancel did not end the scan";
  times->cancelled = lap();

  g_step = kStepFullScan;
  page.Click(kScan);
  g_step = kStepScanEnds;
  ASSERT_TRUE(page.WaitForIdle()) << "cycle " << number << ": the scan did not end";
  times->scanned = lap();
  if (*fullRows == 0) *fullRows = RowCount(page);
  ASSERT_EQ(RowCount(page), *fullRows) << "cycle " << number;

  g_step = kStepClean;
  Command(page, kClean);
  g_step = kStepCleanEnds;
  ASSERT_TRUE(page.WaitForIdle()) << "cycle " << number << ": the clean did not end";
  g_step = kStepOther;
  times->cleaned = lap();
  ASSERT_EQ(page.Title(), kAllFailed) << "cycle " << number;
  ASSERT_EQ(RowCount(page), *fullRows) << "cycle " << number;
}

TEST(InLayout, Cycles) {
  const int cycles = Cycles();
  HostedPage page;
  ASSERT_NO_FATAL_FAILURE(OpenPage(page));
  ResponsivenessProbe probe(page.page());

  int fullRows = 0;
  ProcessCounts first, last;
  std::vector<DWORD> took;
  // RELIABILITY_TRACE names a file that takes one line a cycle, for a look at where a long run's time goes.
  const std::wstring tracePath = Environment(L"RELIABILITY_TRACE");
  FILE* trace = tracePath.empty() ? nullptr : _wfopen(tracePath.c_str(), L"a");
  if (trace) probe.TraceStretches(trace, 50);
  for (int i = 1; i <= cycles; ++i) {
    const DWORD start = ::GetTickCount();
    CycleTimes times;
    ASSERT_NO_FATAL_FAILURE(Cycle(page, i, &fullRows, &times));
    took.push_back(::GetTickCount() - start);
    if (trace) {
      std::fprintf(trace, "cycle %d: cancelled %lu scanned %lu cleaned %lu ms\n", i, times.cancelled, times.scanned,
                   times.cleaned);
      std::fflush(trace);
    }
    if (i == 1) {
      probe.Pause();
      first = Steady();
      probe.Resume();
    }
  }
  probe.Pause();
  last = SettledAt(first);
  probe.Stop();
  if (trace) std::fclose(trace);
  EXPECT_EQ(fullRows, kTypes * (kBadPerType + kCleanablePerType) + 3) << "the plug-ins and the three headings";
  EXPECT_GT(probe.probes(), 0);

  PrintLine("reliability_cycles", cycles);
  // The mean cycle, and the means of the first and the last tenth: a run that slows down shows here.
  auto meanMs = [&took](size_t from, size_t to) {
    DWORD sum = 0;
    for (size_t i = from; i < to; ++i) sum += took[i];
    return static_cast<long>(sum / std::max<size_t>(1, to - from));
  };
  const size_t tenth = std::max<size_t>(1, took.size() / 10);
  PrintLine("reliability_cycle_ms", meanMs(0, took.size()));
  PrintLine("reliability_cycle_ms_first_tenth", meanMs(0, tenth));
  PrintLine("reliability_cycle_ms_last_tenth", meanMs(took.size() - tenth, took.size()));
  PrintLine("reliability_handles_after_first", first.handles);
  PrintLine("reliability_handles_after_last", last.handles);
  PrintLine("reliability_gdi_after_first", first.gdi);
  PrintLine("reliability_gdi_after_last", last.gdi);
  PrintLine("reliability_user_objects_after_first", first.user);
  PrintLine("reliability_user_objects_after_last", last.user);
  PrintLine("reliability_threads_after_first", first.threads);
  PrintLine("reliability_threads_after_last", last.threads);
  PrintLine("reliability_handles_leaked", std::max(0L, last.handles - first.handles));
  PrintLine("reliability_gdi_leaked", std::max(0L, last.gdi - first.gdi));
  PrintLine("reliability_user_objects_leaked", std::max(0L, last.user - first.user));
  PrintLine("reliability_threads_leaked", std::max(0L, last.threads - first.threads));
  PrintLine("reliability_max_unanswered_ms", probe.longestMs());
  EXPECT_LE(last.handles, first.handles);
  EXPECT_LE(last.gdi, first.gdi);
  EXPECT_LE(last.user, first.user);
  EXPECT_LE(last.threads, first.threads);
}

// Pages created and released one after the other in one process. Only the first starts the
// engine (once per process); it scans, and each of the others is released right after its
// activation. What the process holds after the second release (the first of the pages that stay
// on the welcome view, whose looks are made once per process), it holds after the last.
TEST(InLayout, IdleCreations) {
  ProcessCounts first;
  std::string firstKinds;
  for (int i = 1; i <= kIdleCreations; ++i) {
    HostedPage page;
    ASSERT_TRUE(page.Create()) << "page " << i;
    if (i == 1) {
      page.Activate();
      ASSERT_NO_FATAL_FAILURE(FullScan(page, kStart));
    } else {
      page.entry()->Activate(0, 0);
      Pump(20);
    }
    ASSERT_EQ(page.entry()->QueryClose(), 1) << "an idle page may always be left";
    const HWND parent = page.parent();
    page.Release();
    EXPECT_EQ(::GetWindow(parent, GW_CHILD), nullptr) << "page " << i << " left a window behind";
    if (i == 2) {
      first = Steady();
      firstKinds = reliability::GdiKinds();
    }
  }
  const ProcessCounts last = SettledAt(first);
  EXPECT_LE(last.gdi, first.gdi) << "GDI objects by kind after the second page:" << firstKinds
                                 << "\nafter the last:" << reliability::GdiKinds();
  EXPECT_LE(last.handles, first.handles);
  EXPECT_LE(last.user, first.user);
  EXPECT_LE(last.threads, first.threads);
}

// A page released while its scan or clean runs ("scan:N" or "clean:N": after N rounds of the
// host's loop, 0 for at once): the release returns, the job's thread ends with it, and a second
// page of the process still works.
TEST(InLayout, ReleaseWhileBusy) {
  const std::wstring how = Environment(L"RELIABILITY_RELEASE");
  const bool clean = how.rfind(L"clean", 0) == 0;
  const int rounds = _wtoi(how.substr(how.find(L':') + 1).c_str());
  long threadsBefore = 0;
  {
    HostedPage page;
    ASSERT_NO_FATAL_FAILURE(OpenPage(page));
    Pump(500);
    threadsBefore = reliability::CountThreads();  // with what the engine's start left running
    if (clean) {
      ASSERT_NO_FATAL_FAILURE(FullScan(page, kStart));
      Command(page, kClean);
    } else {
      page.Click(kStart);
    }
    for (int i = 0; i < rounds && Busy(page); ++i) Pump(1);
    ASSERT_TRUE(Busy(page)) << "the job ended before the release";
    page.Release();
    EXPECT_EQ(::GetWindow(page.parent(), GW_CHILD), nullptr);
  }
  EXPECT_LE(ThreadsSettledAt(threadsBefore), threadsBefore) << "a thread of the job outlived the page";

  HostedPage second;
  ASSERT_TRUE(second.Create());
  second.entry()->Activate(0, 0);
  Pump(50);
  EXPECT_EQ(second.entry()->QueryClose(), 1);
}

// Asks the host's close question with a user who answers `answer`; the page's answer.
int QueryCloseAnswered(HostedPage& page, int answer, std::wstring* text) {
  MessageBoxUser user(answer);
  const int result = page.entry()->QueryClose();
  EXPECT_TRUE(user.Done()) << "no question was asked";
  *text = user.text;
  return result;
}

// The host's close question while a job runs ("scan" or "clean" in RELIABILITY_JOB). Staying
// leaves the job running to its own end; leaving lets the host release the page, which ends the
// job.
TEST(InLayout, QueryCloseWhileBusy) {
  const bool clean = Environment(L"RELIABILITY_JOB") == L"clean";
  HostedPage page;
  ASSERT_NO_FATAL_FAILURE(OpenPage(page));
  ASSERT_NO_FATAL_FAILURE(FullScan(page, kStart));
  const int fullRows = RowCount(page);
  const long threadsIdle = reliability::CountThreads();
  auto startJob = [&] {
    if (clean)
      Command(page, kClean);
    else
      page.Click(kScan);
  };

  startJob();
  std::wstring text;
  EXPECT_EQ(QueryCloseAnswered(page, IDCANCEL, &text), 0);
  EXPECT_EQ(text, clean ? kExitWhileCleaning : kExitWhileScanning);
  ASSERT_TRUE(page.WaitForIdle());
  EXPECT_EQ(RowCount(page), fullRows) << "the job was not left to run to its end";
  if (clean) {
    EXPECT_EQ(page.Title(), kAllFailed);
  }

  startJob();
  EXPECT_EQ(QueryCloseAnswered(page, IDOK, &text), 1);
  EXPECT_EQ(text, clean ? kExitWhileCleaning : kExitWhileScanning);
  page.Release();
  EXPECT_LE(ThreadsSettledAt(threadsIdle), threadsIdle) << "a thread of the job outlived the page";
}

// A job's thread that lingers after the page has shown the job's end: each blocking send of the
// page module from another thread than the page's that leaves the page looking idle (the last
// one of a job) is followed by a pause, before the thread goes on to leave the engine.
HWND g_lingerPage = nullptr;
DWORD g_pageThread = 0;
LRESULT WINAPI LingeringSend(HWND window, UINT message, WPARAM w, LPARAM l) {
  const LRESULT result = ::SendMessageW(window, message, w, l);
  if (window == g_lingerPage && ::GetCurrentThreadId() != g_pageThread && Shown(::GetDlgItem(window, kScan)) &&
      !Shown(::GetDlgItem(window, kCancel)))
    ::Sleep(1500);
  return result;
}

// The user's next command right after a job's end has been shown, while the job's thread is still
// on its way out: the command is carried out, not lost.
TEST(InLayout, CommandRightAfterAJobsEnd) {
  HostedPage page;
  ASSERT_NO_FATAL_FAILURE(OpenPage(page));
  g_lingerPage = page.page();
  g_pageThread = ::GetCurrentThreadId();
  ASSERT_TRUE(PatchImport(Page().module, "user32.dll", "SendMessageW", reinterpret_cast<void*>(&LingeringSend)));

  ASSERT_NO_FATAL_FAILURE(FullScan(page, kStart));
  const std::wstring scanResult = page.Title();
  Command(page, kClean);
  ASSERT_TRUE(page.WaitForIdle());
  EXPECT_EQ(page.Title(), kAllFailed) << "the clean right after the scan's end was lost";

  page.Click(kScan);
  ASSERT_TRUE(page.WaitForIdle());
  EXPECT_EQ(page.Title(), scanResult) << "the scan right after the clean's end was lost";
  PatchImport(Page().module, "user32.dll", "SendMessageW", reinterpret_cast<void*>(&::SendMessageW));
}

// ---- The shell after a clean that ended it.

BOOL WINAPI NoThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE, LPVOID, DWORD, LPDWORD) {
  ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return FALSE;
}

// While it lives the page module can start no thread.
class ThreadsRefused {
 public:
  ThreadsRefused()
      : original_(reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "CreateThread"))),
        ok_(PatchImport(Page().module, "kernel32.dll", "CreateThread", reinterpret_cast<void*>(&NoThread))) {}
  ~ThreadsRefused() {
    if (ok_) PatchImport(Page().module, "kernel32.dll", "CreateThread", original_);
  }
  ThreadsRefused(const ThreadsRefused&) = delete;
  ThreadsRefused& operator=(const ThreadsRefused&) = delete;
  bool ok() const { return ok_; }

 private:
  void* original_;
  bool ok_;
};

// The shell question answered yes for the plug-in that needs it; the job then runs.
void CleanEndingTheShell(HostedPage& page) {
  MessageBoxUser user(IDOK);
  Command(page, kClean);
  ASSERT_TRUE(user.Done());
  EXPECT_NE(user.text.find(L"资源管理器"), std::wstring::npos) << Utf8(user.text);
}

// How the clean ends comes from RELIABILITY_SHELL: "finished", "cancelled", "not-started" (its
// worker cannot be created) or "examination" (the host's examination starts while it runs).
TEST(InLayout, ShellAfterTheClean) {
  const std::wstring how = Environment(L"RELIABILITY_SHELL");
  ASSERT_TRUE(UseStandInShell());
  HostedPage page;
  ASSERT_NO_FATAL_FAILURE(OpenPage(page));
  ASSERT_NO_FATAL_FAILURE(FullScan(page, kStart));
  ASSERT_EQ(ShellStarts(), 0);

  if (how == L"not-started") {
    {
      ThreadsRefused refused;
      ASSERT_TRUE(refused.ok());
      ASSERT_NO_FATAL_FAILURE(CleanEndingTheShell(page));
    }
    EXPECT_EQ(page.Title(), kAllFailed);
  } else {
    ASSERT_NO_FATAL_FAILURE(CleanEndingTheShell(page));
    EXPECT_EQ(ShellStarts(), 0) << "the shell was started before the job ended";
    if (how == L"cancelled") {
      ASSERT_TRUE(Busy(page));
      page.Click(kCancel);
    } else if (how == L"examination") {
      ASSERT_TRUE(Busy(page));
      ::SendMessageW(page.page(), kMsgExaminationStarted, 0, 0);
      EXPECT_EQ(page.Title(), kExamination);
    }
  }
  ASSERT_TRUE(page.WaitForIdle());
  EXPECT_TRUE(PumpUntil([] { return ShellStarted(); }, kPatienceMs)) << "no shell was started";
  Pump(500);
  EXPECT_EQ(ShellStarts(), 1);
}

// ---- The cases: each scenario in a suite folder and a host process of its own.

std::string Indented(const std::string& output) {
  std::string out = "  | ";
  for (char c : output) {
    out += c;
    if (c == '\n') out += "  | ";
  }
  return out;
}

// Runs the scenario; on success its `name: value` lines are passed on, on failure all it said.
bool RunScenario(const SuiteLayout& layout, const char* name, DWORD timeoutMs, std::string* failure) {
  const ChildRun run = RunInLayout(layout, std::string("InLayout.") + name, timeoutMs);
  const bool passed = run.ended && run.exitCode == 0 && run.output.find("[  PASSED  ] 1 test") != std::string::npos;
  if (!passed) {
    *failure = (run.ended ? std::string() : "the scenario did not end in time\n") + Indented(run.output);
    return false;
  }
  std::istringstream lines(run.output);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("reliability_", 0) == 0) std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  return true;
}

class Reliability : public ::testing::Test {
 protected:
  void SetUp() override {
    LayoutSpec spec;
    spec.data = LoadData(shellPlugin_);
    layout_ = std::make_unique<SuiteLayout>(spec);
    ASSERT_TRUE(layout_->ok()) << layout_->error();
  }
  void Run(const char* name, DWORD timeoutMs) {
    std::string failure;
    EXPECT_TRUE(RunScenario(*layout_, name, timeoutMs, &failure)) << failure;
  }
  bool shellPlugin_ = false;
  std::unique_ptr<SuiteLayout> layout_;
};

class ReliabilityShell : public Reliability {
 protected:
  ReliabilityShell() { shellPlugin_ = true; }
};

TEST_F(Reliability, CyclesOfScanCancelScanCleanLeaveNothingBehind) {
  Run("Cycles", static_cast<DWORD>(Cycles()) * kPatienceMs + kPatienceMs);
}

TEST_F(Reliability, CommandRightAfterAJobsEndIsCarriedOut) { Run("CommandRightAfterAJobsEnd", 5 * kPatienceMs); }

TEST_F(Reliability, PagesCreatedAndReleasedOneAfterTheOther) { Run("IdleCreations", 10 * kPatienceMs); }

// Half the creations of the page's life: each released in the middle of its scan or clean, at
// a different moment; the other half are the idle creations above.
TEST_F(Reliability, PagesReleasedInTheMiddleOfAJob) {
  for (int i = 0; i < kBusyReleases; ++i) {
    const std::wstring how = std::wstring(i % 2 ? L"clean:" : L"scan:") + std::to_wstring(i / 2 % 5);
    ::SetEnvironmentVariableW(L"RELIABILITY_RELEASE", how.c_str());
    std::string failure;
    EXPECT_TRUE(RunScenario(*layout_, "ReleaseWhileBusy", 3 * kPatienceMs, &failure)) << Utf8(how) << "\n" << failure;
  }
  ::SetEnvironmentVariableW(L"RELIABILITY_RELEASE", nullptr);
}

TEST_F(Reliability, CloseQuestionWhileScanningAnsweredBothWays) {
  ::SetEnvironmentVariableW(L"RELIABILITY_JOB", L"scan");
  Run("QueryCloseWhileBusy", 5 * kPatienceMs);
  ::SetEnvironmentVariableW(L"RELIABILITY_JOB", nullptr);
}

TEST_F(Reliability, CloseQuestionWhileCleaningAnsweredBothWays) {
  ::SetEnvironmentVariableW(L"RELIABILITY_JOB", L"clean");
  Run("QueryCloseWhileBusy", 5 * kPatienceMs);
  ::SetEnvironmentVariableW(L"RELIABILITY_JOB", nullptr);
}

// The page released in the middle of such a clean is a case of the page's job tests.
TEST_F(ReliabilityShell, ShellRunsAfterEveryEndOfACleanThatEndedIt) {
  for (const wchar_t* how : {L"finished", L"cancelled", L"not-started", L"examination"}) {
    ::SetEnvironmentVariableW(L"RELIABILITY_SHELL", how);
    // The engine keeps what it cleaned beside its data: each run finds the plug-in that needs the
    // shell again.
    ::DeleteFileW((layout_->dataFile() + L".state").c_str());
    std::string failure;
    EXPECT_TRUE(RunScenario(*layout_, "ShellAfterTheClean", 5 * kPatienceMs, &failure)) << Utf8(how) << "\n" << failure;
  }
  ::SetEnvironmentVariableW(L"RELIABILITY_SHELL", nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  if (IsStandInShell()) return RunAsStandInShell();
  return RunTestsAndScenarios(argc, argv, "InLayout.*");
}
