// Prints the page's figures, one line each "name: value unit":
//   page_overhead_hops      the page's extra time per plug-in over the bare facade scan, in units of
//                           one bare cross-thread SendMessage round trip (the hand-over of a find
//                           counts one)
//   page_scan_ratio         the scan through the page over the bare facade scan
//   page_max_unanswered_ms  the longest time the page's thread left a message unanswered during a scan
//   page_bytes_per_row      heap bytes the process keeps per listed plug-in
//   page_cancel_latency_ms  from a click on the cancel button, made while the rows of one type of
//                           5,000 plug-ins come in, to the page's final status (median of the runs)
//   page_clean_hops         a clean of 1,000 ticked plug-ins through the page, from the clean command
//                           to the final status (the plug.log block, the usage report, the row
//                           removals), beside the bare facade clean of the same entries, per plug-in
//                           in the hop unit
//   page_clean_max_unanswered_ms  the longest unanswered time during such a clean
//   page_clean_handover_floor_hops  the floor of page_clean_hops: the facade's clean of the same
//                           entries on a thread of its own whose every callback the page hands
//                           over (progress and result of each plug-in) is one bare SendMessage
//                           round trip to a plain window of this thread, in the same unit
//   page_handover_floor_hops  the floor of page_overhead_hops: the facade's scan on a thread of its
//                           own whose every find is one bare SendMessage round trip to a plain
//                           window of this thread, beside the facade's scan, in the same unit (what
//                           the one blocking hand-over per find costs when the two threads take
//                           turns, each falling asleep while the other works)
//   page_handover_max_unanswered_ms  the longest unanswered time of this thread during that bare
//                           scan (the same probe): what the machine's scheduling alone leaves
//   page_rss_kb_50000       the growth of the process's working set for 50,000 listed plug-ins (a
//                           scan through the page of an engine whose reads cost nothing)
// and what they come from (page_scan_ms, page_facade_scan_ms, page_hop_ms, page_rows,
// page_clean_ms, page_facade_clean_ms, page_cores).
// The scan: 5,000 plug-ins of a fake detection engine whose property reads each cost about 20 us,
// from the start command to the final status through the page (the host's message loop, the four
// exports), beside the facade's own scan of the same engine in the same run.
//
// The page finds the UI kit, the engines and its configuration beside the host executable and starts
// its engine once per process, so the program copies the built suite and itself into a temporary
// folder, with the engine tests' fake Sorvane.dll, and runs the measurement there as the host.
//
// The host window is hidden once the page is created and activated: the page repaints the list
// whole up to ten times a second while rows come in, and under Wine one paint of a screen of rows
// costs about 40 ms (list_paint_ms_screen), which the system's list view does in a fraction of a
// millisecond and which would drown what the page itself costs. BRAMBIX_PAGE_BENCH_SHOWN=1 keeps
// the window on screen all the same (1,000 plug-ins: about 3.3 ms a find on screen here, the
// longest unanswered time then being one such paint).
// Usage: page_bench.exe <suite folder>
#include <windows.h>
#include <commctrl.h>
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchClock.h"
#include "engine/EngineProperty.h"
#include "engine/IBrambix.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/engine/fakes/FakeEngine.h"
#include "tests/page/PageHarness.h"
#include "tests/page/SuiteLayout.h"

using namespace pagetest;

using bench::Median;
using bench::NowMs;

namespace {

constexpr int kTypes = 10;
// BRAMBIX_PAGE_BENCH_PER_TYPE changes the number of plug-ins per type (500) for a quicker look.
const int kPluginsPerType = [] {
  const int n = _wtoi(Environment(L"BRAMBIX_PAGE_BENCH_PER_TYPE").c_str());
  return n > 0 ? n : 500;
}();
const int kPlugins = kTypes * kPluginsPerType;
constexpr int kWarmUpPlugins = 100;
// BRAMBIX_PAGE_BENCH_RUNS: timed scans through the page (3); the facade's scan is timed 3 times.
const int kRuns = [] {
  const int n = _wtoi(Environment(L"BRAMBIX_PAGE_BENCH_RUNS").c_str());
  return n > 0 ? n : 3;
}();
constexpr int kFacadeRuns = 3;
constexpr int kHops = 2000;
constexpr double kReadCostUs = 20.0;
constexpr wchar_t kFinished[] = L"扫描完成";
constexpr wchar_t kCleanFinished[] = L"清理完成";
constexpr int kCleanPlugins = 1000;
// BRAMBIX_PAGE_BENCH_HUGE changes the number of plug-ins of the memory figure (50,000).
const int kHugePlugins = [] {
  const int n = _wtoi(Environment(L"BRAMBIX_PAGE_BENCH_HUGE").c_str());
  return n > 0 ? n : 50000;
}();

// A plug-in whose every property read costs about 20 us, as a real engine's do.
class CostlyEntry : public fake::Entry {
 public:
  using fake::Entry::Entry;
  int CONTRACT_CALL GetProperty(const wchar_t* name, wchar_t* buffer, int capacity) override {
    Spend();
    return fake::Entry::GetProperty(name, buffer, capacity);
  }
  int CONTRACT_CALL GetStrings(const char* name, wchar_t* buffer, int* length, int* count) override {
    Spend();
    return fake::Entry::GetStrings(name, buffer, length, count);
  }

 private:
  static void Spend() {
    const double until = NowMs() + kReadCostUs / 1000.0;
    while (NowMs() < until) {
    }
  }
};

// The engine's plug-ins: one bad-rated in five, the others can be cleaned, so every find is listed.
class BenchEngine {
 public:
  BenchEngine() : binding_(ExeFolder() + L"\\Sorvane.dll") {
    fake::SetCurrentEngine(&engine_);
    for (int t = 0; t < kTypes; ++t) {
      big_.push_back(std::make_unique<fake::Type>(L"插件类型 " + std::to_wstring(t)));
      for (int e = 0; e < kPluginsPerType; ++e) big_.back()->entries.push_back(Plugin(t * kPluginsPerType + e));
    }
    small_.push_back(std::make_unique<fake::Type>(L"插件类型"));
    for (int e = 0; e < kWarmUpPlugins; ++e) small_.back()->entries.push_back(Plugin(kPlugins + e));
    // Bad-rated plug-ins come ticked: a clean command takes them all.
    clean_.push_back(std::make_unique<fake::Type>(L"插件类型"));
    for (int e = 0; e < kCleanPlugins; ++e) {
      CostlyEntry* entry = Plugin(kPlugins + kWarmUpPlugins + e);
      entry->props.Set(L"CleanType", L"5");
      clean_.back()->entries.push_back(entry);
    }
    empty_.push_back(std::make_unique<fake::Type>(L"插件类型"));
  }
  ~BenchEngine() { fake::SetCurrentEngine(nullptr); }
  bool ok() const { return binding_.ok(); }

  void UseAll() { Use(big_); }
  void UseWarmUp() { Use(small_); }
  void UseClean() { Use(clean_); }
  void UseEmpty() { Use(empty_); }
  std::vector<IAntiPluginEntry*> CleanEntries() const {
    return std::vector<IAntiPluginEntry*>(clean_.back()->entries.begin(), clean_.back()->entries.end());
  }
  // 50,000 plug-ins whose reads cost nothing, made before the memory is first looked at.
  void UseHuge() {
    if (huge_.empty()) {
      huge_.push_back(std::make_unique<fake::Type>(L"插件类型"));
      for (int e = 0; e < kHugePlugins; ++e) {
        cheap_.push_back(std::make_unique<fake::Entry>(L"浏览器插件 " + std::to_wstring(e)));
        fake::Entry* entry = cheap_.back().get();
        entry->props.Set(L"Sort", L"工具栏");
        entry->props.Set(L"LegacyScore", std::to_wstring(e % 200 - 100));
        entry->props.Set(L"IsVotable", L"1");
        entry->props.Set(L"Company", L"某某网络科技有限公司 " + std::to_wstring(e % 500) + L"|Some Network Co.");
        entry->props.Set(L"Description", L"在浏览器中添加工具条并修改默认搜索引擎。");
        entry->props.Set(L"LegacyID", std::to_wstring(1000 + e));
        entry->props.Set(L"CleanType", e % 5 == 0 ? L"5" : L"2");
        huge_.back()->entries.push_back(entry);
      }
    }
    Use(huge_);
  }
  // The same plug-ins under one type.
  void UseOneType() {
    if (one_.empty()) {
      one_.push_back(std::make_unique<fake::Type>(L"插件类型"));
      for (const auto& type : big_)
        for (fake::Entry* entry : type->entries) one_.back()->entries.push_back(entry);
    }
    Use(one_);
  }

 private:
  CostlyEntry* Plugin(int n) {
    entries_.push_back(std::make_unique<CostlyEntry>(L"浏览器插件 " + std::to_wstring(n)));
    CostlyEntry* entry = entries_.back().get();
    entry->props.Set(L"Sort", L"工具栏");
    entry->props.Set(L"LegacyScore", std::to_wstring(n % 200 - 100));
    entry->props.Set(L"IsVotable", L"1");
    entry->props.Set(L"Company", L"某某网络科技有限公司 " + std::to_wstring(n % 500) + L"|Some Network Co.");
    entry->props.Set(L"Description", L"在浏览器中添加工具条并修改默认搜索引擎。");
    entry->props.Set(L"LegacyID", std::to_wstring(1000 + n));
    entry->props.Set(L"CleanType", n % 5 == 0 ? L"5" : L"2");
    return entry;
  }
  void Use(const std::vector<std::unique_ptr<fake::Type>>& types) {
    engine_.control.types.clear();
    for (const auto& t : types) engine_.control.types.push_back(t.get());
  }

  fake::Engine engine_;
  std::vector<std::unique_ptr<CostlyEntry>> entries_;
  std::vector<std::unique_ptr<fake::Entry>> cheap_;
  std::vector<std::unique_ptr<fake::Type>> big_, small_, one_, clean_, empty_, huge_;
  enginetest::FakeSorvaneBinding binding_;
};

class NullScanCallback : public IBrambixScanCallback {
 public:
  void OnProgress(const ScanProgress*) override {}
  void OnItem(const PluginItem*) override {}
  void OnFinished(const ScanSummary*) override {}
};

class NullCleanCallback : public IBrambixCleanCallback {
 public:
  void OnProgress(const CleanProgress*) override {}
  void OnResult(const CleanResult*) override {}
  void OnFinished(const CleanSummary*, int) override {}
  void OnTrusted(const CleanResult*) override {}
  int Confirm(IAntiPluginEntry*) override { return kConfirmNotAsked; }
  void OnTrustedDone(IAntiPluginEntry*) override {}
};

// The process's working set in kilobytes.
double WorkingSetKb() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof(counters);
  if (!::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof(counters))) return 0;
  return static_cast<double>(counters.WorkingSetSize) / 1024.0;
}

// Bytes in use on every heap of the process.
double HeapBytes() {
  std::vector<HANDLE> heaps(::GetProcessHeaps(0, nullptr) + 16);
  heaps.resize(::GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data()));
  double total = 0;
  for (HANDLE heap : heaps) {
    if (!::HeapLock(heap)) continue;
    PROCESS_HEAP_ENTRY entry{};
    while (::HeapWalk(heap, &entry))
      if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) total += entry.cbData;
    ::HeapUnlock(heap);
  }
  return total;
}

// One bare cross-thread SendMessage round trip to a plain window of this thread, while this thread
// runs the host's loop as it does during a scan.
double HopMs() {
  HWND target = ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  std::atomic<bool> done{false};
  double start = 0, end = 0;
  std::thread sender([&] {
    for (int i = 0; i < 100; ++i) ::SendMessageW(target, WM_NULL, 0, 0);  // warm up
    start = NowMs();
    for (int i = 0; i < kHops; ++i) ::SendMessageW(target, WM_NULL, 0, 0);
    end = NowMs();
    done = true;
  });
  PumpUntil([&] { return done.load(); }, 60000);
  sender.join();
  ::DestroyWindow(target);
  return (end - start) / kHops;
}

// From a command of the page to a final status whose text starts with `finished`; the probe, when
// asked for, sends the page window a message again and again and keeps the longest wait for its
// answer.
// Joins a probe thread that may be waiting for an answer of this thread, serving its messages.
void JoinWhilePumping(std::thread& probe) {
  if (!probe.joinable()) return;
  std::atomic<bool> joined{false};
  std::thread joiner([&] {
    probe.join();
    joined = true;
  });
  PumpUntil([&] { return joined.load(); }, 120000);
  joiner.join();
}

// Sends `target` a message again and again while `going` says so, keeping the longest wait for its
// answer in `longest`.
std::thread StartProbe(HWND target, std::function<bool()> going, double* longest) {
  return std::thread([target, going = std::move(going), longest] {
    while (going()) {
      const double sent = NowMs();
      DWORD_PTR result = 0;
      ::SendMessageTimeoutW(target, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &result);
      *longest = std::max(*longest, NowMs() - sent);
      ::Sleep(1);
    }
  });
}

double PageCommandMs(HostedPage& page, int command, const wchar_t* finished, double* longestUnansweredMs = nullptr) {
  std::atomic<bool> probing{longestUnansweredMs != nullptr};
  double longest = 0;
  std::thread probe;
  if (probing) probe = StartProbe(page.page(), [&] { return probing.load(); }, &longest);
  // Reading the title costs window-server round trips of its own: it is looked at every 10 ms
  // rather than after every message the page answers.
  double lastLook = 0;
  const auto finalStatusShown = [&] {
    const double now = NowMs();
    if (now - lastLook < 10) return false;
    lastLook = now;
    return page.Title().rfind(finished, 0) == 0;
  };
  const double start = NowMs();
  page.Click(command);
  const bool done = PumpUntil(finalStatusShown, 600000);
  const double ms = NowMs() - start;
  probing = false;
  JoinWhilePumping(probe);
  if (longestUnansweredMs) *longestUnansweredMs = longest;
  return done ? ms : -1;
}

// From the scan command to the final status, through the page.
double PageScanMs(HostedPage& page, double* longestUnansweredMs = nullptr) {
  return PageCommandMs(page, Shown(page.Item(kStart)) ? kStart : kScan, kFinished, longestUnansweredMs);
}

// The facade's jobs with one bare round trip to a plain window of this thread for every callback the
// page hands over to its thread (a clean's confirmation is read on the worker for plug-ins that ask
// for none, as the page does).
class HandOverOnlyCallback : public IBrambixScanCallback, public IBrambixCleanCallback {
 public:
  explicit HandOverOnlyCallback(HWND target) : target_(target) {}
  void OnProgress(const ScanProgress*) override { Hop(); }
  void OnItem(const PluginItem*) override { Hop(); }
  void OnFinished(const ScanSummary*) override { Hop(); }
  void OnProgress(const CleanProgress*) override { Hop(); }
  void OnResult(const CleanResult*) override { Hop(); }
  void OnFinished(const CleanSummary*, int) override { Hop(); }
  void OnTrusted(const CleanResult*) override { Hop(); }
  int Confirm(IAntiPluginEntry*) override { return kConfirmNotAsked; }
  void OnTrustedDone(IAntiPluginEntry*) override { Hop(); }

 private:
  void Hop() const { ::SendMessageW(target_, WM_NULL, 0, 0); }
  HWND target_;
};

// Runs `job` on a thread of its own while this thread runs the host's loop; with `longest`, the
// probe of the page's jobs keeps this thread's longest unanswered time meanwhile, sending to
// `target`.
double OnWorkerMs(const std::function<void()>& job, HWND target, double* longest) {
  std::atomic<bool> done{false};
  double ms = 0;
  std::thread worker([&] {
    const double start = NowMs();
    job();
    ms = NowMs() - start;
    done = true;
  });
  std::thread probe;
  if (longest) probe = StartProbe(target, [&] { return !done; }, longest);
  PumpUntil([&] { return done.load(); }, 600000);
  worker.join();
  JoinWhilePumping(probe);
  return ms;
}

// The facade's scan of the engine's current plug-ins and its clean of `entries` through that
// callback (medians), and this thread's longest unanswered time during the last scan.
struct HandOverTimes {
  double scanMs = -1;
  double cleanMs = -1;
  double longestUnansweredMs = 0;
};

HandOverTimes HandOverMs(const std::vector<IAntiPluginEntry*>& entries) {
  HandOverTimes result;
  IBrambix* facade = nullptr;
  if (FAILED(CreateBrambix(&facade))) return result;
  ModulePaths paths{};
  for (auto& folder : paths.folder) engine::CopyToField(folder, ExeFolder().c_str());
  std::vector<double> scans, cleans;
  HWND target = ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  if (facade->Init(&paths) == S_OK) {
    HandOverOnlyCallback callback(target);
    for (int i = 0; i < kFacadeRuns; ++i) {
      double* longest = i == kFacadeRuns - 1 ? &result.longestUnansweredMs : nullptr;
      scans.push_back(OnWorkerMs([&] { facade->Scan(&callback); }, target, longest));
      cleans.push_back(OnWorkerMs([&] { facade->Clean(entries, &callback, 1); }, target, nullptr));
    }
  }
  ::DestroyWindow(target);
  facade->Release();
  if (!scans.empty()) result.scanMs = Median(scans);
  if (!cleans.empty()) result.cleanMs = Median(cleans);
  return result;
}

// The facade's own scan of the engine's current plug-ins, and its clean of `entries` (medians).
struct FacadeTimes {
  double scanMs = -1;
  double cleanMs = -1;
};

FacadeTimes FacadeMs(const std::vector<IAntiPluginEntry*>& entries) {
  FacadeTimes result;
  IBrambix* facade = nullptr;
  if (FAILED(CreateBrambix(&facade))) return result;
  ModulePaths paths{};
  for (auto& folder : paths.folder) engine::CopyToField(folder, ExeFolder().c_str());
  std::vector<double> scans, cleans;
  if (facade->Init(&paths) == S_OK) {
    NullScanCallback scanCallback;
    NullCleanCallback cleanCallback;
    for (int i = 0; i < kFacadeRuns; ++i) {
      double start = NowMs();
      facade->Scan(&scanCallback);
      scans.push_back(NowMs() - start);
      start = NowMs();
      facade->Clean(entries, &cleanCallback, 1);
      cleans.push_back(NowMs() - start);
    }
  }
  facade->Release();
  if (!scans.empty()) result.scanMs = Median(scans);
  if (!cleans.empty()) result.cleanMs = Median(cleans);
  return result;
}

// A scan of one type of 5,000 plug-ins, cancelled by a posted mouse click on the cancel button once
// a fifth of the rows are in; from the click to the final status (cancelled, or finished when the
// click came too late to stop anything).
double CancelLatencyMs(HostedPage& page) {
  HWND list = page.Item(kList), cancel = page.Item(kCancel);
  std::atomic<double> clicked{0};
  std::atomic<bool> stop{false};
  // Another thread watches, because a thread that serves a stream of sent messages may not come
  // back to its own loop; its reads of the list are sent messages, which the page's thread serves
  // first.
  // The rows counted are the new scan's: the list holds the last scan's (at least a fifth) until the
  // scan's start has emptied it, in slices.
  const auto rows = [&] { return static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); };
  std::thread clicker([&] {
    while (!stop && rows() >= kPlugins / 5) ::Sleep(1);
    while (!stop && rows() < kPlugins / 5) ::Sleep(1);
    if (stop) return;
    RECT r;
    ::GetClientRect(cancel, &r);
    const LPARAM centre = MAKELPARAM(r.right / 2, r.bottom / 2);
    clicked = NowMs();
    ::PostMessageW(cancel, WM_LBUTTONDOWN, MK_LBUTTON, centre);
    ::PostMessageW(cancel, WM_LBUTTONUP, 0, centre);
  });
  page.Click(kScan);
  double ended = 0;
  const bool done = PumpUntil(
      [&] {
        if (clicked == 0 || !Shown(page.Item(kScan))) return false;
        ended = NowMs();
        return true;
      },
      600000);
  stop = true;
  clicker.join();
  if (!done || clicked == 0) return -1;
  std::fprintf(stderr, "cancel: %.1f ms, %s\n", ended - clicked, Utf8(page.Title()).c_str());
  return ended - clicked;
}

int ListedRows(const HostedPage& page) {
  int rows = 0;
  for (const Row& r : Rows(page.Item(kList)))
    if (r.text[4] == L"信任") ++rows;
  return rows;
}

int Measure() {
  BenchEngine engine;
  if (!engine.ok()) {
    std::fprintf(stderr, "the fake detection engine could not be bound\n");
    return 1;
  }
  HostedPage page;
  if (!page.Create()) {
    std::fprintf(stderr, "no page\n");
    return 1;
  }
  page.Activate();
  if (Environment(L"BRAMBIX_PAGE_BENCH_SHOWN").empty()) ::ShowWindow(page.parent(), SW_HIDE);

  // A first small scan brings the results view, the fonts, pictures and every lazy start; what the
  // heap holds after it is the baseline of the memory per row.
  engine.UseWarmUp();
  if (PageScanMs(page) < 0) {
    std::fprintf(stderr, "the warm-up scan did not finish: %s\n", Utf8(page.Title()).c_str());
    return 1;
  }
  Pump(700);
  const int warmRows = ListedRows(page);
  const double before = HeapBytes();

  // A cross-thread round trip costs what the machine's scheduling makes of it at that moment (it
  // varies by a factor of three between runs here), so it is measured before, between and after
  // the scans and the median is the unit.
  std::vector<double> hops{HopMs()};
  engine.UseAll();
  std::vector<double> times;
  double bytesPerRow = 0;
  int rows = 0;
  for (int i = 0; i < kRuns; ++i) {
    const double ms = PageScanMs(page);
    if (ms < 0) {
      std::fprintf(stderr, "a page scan did not finish: %s\n", Utf8(page.Title()).c_str());
      return 1;
    }
    times.push_back(ms);
    hops.push_back(HopMs());
    std::fprintf(stderr, "page scan %d: %.0f ms, hop %.3f ms\n", i, ms, hops.back());
    if (i == 0) {
      Pump(700);
      rows = ListedRows(page);
      bytesPerRow = (HeapBytes() - before) / std::max(1, rows - warmRows);
    }
  }
  double longestUnanswered = 0;
  PageScanMs(page, &longestUnanswered);
  Pump(700);

  engine.UseOneType();
  std::vector<double> cancels;
  for (int i = 0; i < kRuns; ++i) {
    const double ms = CancelLatencyMs(page);
    if (ms < 0) {
      std::fprintf(stderr, "a cancelled scan did not end: %s\n", Utf8(page.Title()).c_str());
      return 1;
    }
    cancels.push_back(ms);
  }

  // Cleans of 1,000 ticked plug-ins, each listed by a scan first; the last one with the probe.
  engine.UseClean();
  std::vector<double> cleanTimes;
  double cleanLongestUnanswered = 0;
  for (int i = 0; i <= kRuns; ++i) {
    if (PageScanMs(page) < 0) {
      std::fprintf(stderr, "the scan before a clean did not finish: %s\n", Utf8(page.Title()).c_str());
      return 1;
    }
    Pump(300);
    const double ms = PageCommandMs(page, kClean, kCleanFinished, i == kRuns ? &cleanLongestUnanswered : nullptr);
    if (ms < 0) {
      std::fprintf(stderr, "a clean did not finish: %s\n", Utf8(page.Title()).c_str());
      return 1;
    }
    if (i < kRuns) {
      cleanTimes.push_back(ms);
      std::fprintf(stderr, "page clean %d: %.0f ms\n", i, ms);
    }
  }
  Pump(300);

  const double pageMs = Median(times);
  const double pageCleanMs = Median(cleanTimes);
  engine.UseAll();
  const FacadeTimes facade = FacadeMs(engine.CleanEntries());
  const double facadeMs = facade.scanMs;
  const HandOverTimes handOver = HandOverMs(engine.CleanEntries());
  const double handOverScanMs = handOver.scanMs;
  const double handOverLongestUnanswered = handOver.longestUnansweredMs;
  hops.push_back(HopMs());
  const double hopMs = Median(hops);
  if (facadeMs <= 0 || facade.cleanMs <= 0 || hopMs <= 0) {
    std::fprintf(stderr, "the bare facade scan or clean or the hop could not be measured\n");
    return 1;
  }

  // The working set's growth for 50,000 listed plug-ins, from an empty list.
  engine.UseHuge();
  engine.UseEmpty();
  PageScanMs(page);
  Pump(700);
  const double rssBefore = WorkingSetKb();
  engine.UseHuge();
  const double hugeMs = PageScanMs(page);
  Pump(700);
  const double rssKb = WorkingSetKb() - rssBefore;
  std::fprintf(stderr, "50,000 plug-ins through the page: %.0f ms, %d rows\n", hugeMs, ListedRows(page));
  SYSTEM_INFO system{};
  ::GetSystemInfo(&system);
  std::printf("page_scan_ms: %.1f ms\n", pageMs);
  std::printf("page_facade_scan_ms: %.1f ms\n", facadeMs);
  std::printf("page_hop_ms: %.4f ms\n", hopMs);
  std::printf("page_rows: %d rows\n", rows);
  std::printf("page_overhead_hops: %.2f hops\n", (pageMs - facadeMs) / kPlugins / hopMs);
  std::printf("page_scan_ratio: %.2f ratio\n", pageMs / facadeMs);
  std::printf("page_handover_scan_ms: %.1f ms\n", handOverScanMs);
  std::printf("page_handover_floor_hops: %.2f hops\n", (handOverScanMs - facadeMs) / kPlugins / hopMs);
  std::printf("page_max_unanswered_ms: %.1f ms\n", longestUnanswered);
  std::printf("page_handover_max_unanswered_ms: %.1f ms\n", handOverLongestUnanswered);
  std::printf("page_bytes_per_row: %.0f bytes\n", bytesPerRow);
  std::printf("page_cancel_latency_ms: %.1f ms\n", Median(cancels));
  std::printf("page_clean_ms: %.1f ms\n", pageCleanMs);
  std::printf("page_facade_clean_ms: %.1f ms\n", facade.cleanMs);
  std::printf("page_clean_hops: %.2f hops\n", (pageCleanMs - facade.cleanMs) / kCleanPlugins / hopMs);
  std::printf("page_clean_max_unanswered_ms: %.1f ms\n", cleanLongestUnanswered);
  std::printf("page_clean_handover_ms: %.1f ms\n", handOver.cleanMs);
  std::printf("page_clean_handover_floor_hops: %.2f hops\n",
              (handOver.cleanMs - facade.cleanMs) / kCleanPlugins / hopMs);
  std::printf("page_rss_kb_50000: %.0f kB\n", rssKb);
  std::printf("page_cores: %lu cores\n", static_cast<unsigned long>(system.dwNumberOfProcessors));
  std::fflush(stdout);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (IsScenarioChild()) return Measure();
  if (argc < 2) {
    std::fprintf(stderr, "usage: page_bench.exe <suite folder>\n");
    return 2;
  }
  LayoutSpec spec;
  spec.suite = argv[1];
  spec.engine = Engine::kFake;
  SuiteLayout layout(spec);
  if (!layout.ok()) {
    std::fprintf(stderr, "no bench suite: %s\n", layout.error().c_str());
    return 1;
  }
  const ChildRun run = RunHost(layout, L"", 15 * 60 * 1000);
  std::fputs(run.output.c_str(), stdout);
  std::fflush(stdout);
  return run.ended && run.exitCode == 0 ? 0 : 1;
}
