// The engine adapter: paths, facade life, run states, worker threads and the stop that keeps the
// caller's messages flowing. The fake engine modules sit beside the test program (the host folder).
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

#include "engine/ModuleBrambix.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/engine/Recorders.h"
#include "tests/engine/fakes/FakeEngine.h"

namespace enginetest {
namespace {

constexpr UINT kPing = WM_APP + 1;
// Every wait in these tests ends within this many milliseconds; the bound only ends a hang, so it
// holds on a machine many times slower than usual or with every core busy.
constexpr DWORD kBound = 60000;

std::atomic<bool> g_inStop{false};
std::atomic<int> g_pings{0};
std::atomic<int> g_pingsDuringStop{0};

LRESULT CALLBACK PingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kPing) {
    ++g_pings;
    if (g_inStop) ++g_pingsDuringStop;
    return 1;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

// A window of the test thread that counts the messages workers send to it.
class PingWindow {
 public:
  PingWindow() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = PingProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"EngineAdapterTestPing";
    ::RegisterClassW(&wc);
    window_ = ::CreateWindowW(wc.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
    g_pings = g_pingsDuringStop = 0;
    g_inStop = false;
  }
  ~PingWindow() { ::DestroyWindow(window_); }
  HWND get() const { return window_; }
  // From a worker: a blocking send, bounded so that a test that fails cannot hang.
  void Send() const {
    DWORD_PTR result = 0;
    ::SendMessageTimeoutW(window_, kPing, 0, 0, SMTO_NORMAL, kBound, &result);
  }

 private:
  HWND window_ = nullptr;
};

// Runs `work` while `flag` is set, so that what a worker does meanwhile is seen as "during".
template <typename Work>
void During(std::atomic<bool>& flag, Work work) {
  flag = true;
  work();
  flag = false;
}

// Spins on a worker until the test thread is inside the call under test.
void WaitUntil(const std::atomic<bool>& flag) {
  for (DWORD start = ::GetTickCount(); !flag && ::GetTickCount() - start < kBound;) ::Sleep(1);
}

// Dispatches this thread's messages until `done` holds (bounded).
template <typename Done>
bool PumpUntil(Done done) {
  for (DWORD start = ::GetTickCount(); ::GetTickCount() - start < kBound;) {
    if (done()) return true;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
  }
  return done();
}

class AdapterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::SetCurrentEngine(&engine);
    ::DeleteFileW(PlugLog().c_str());
  }
  void TearDown() override {
    // The facade outlives its adapter; here the test ends its life.
    if (adapter) {
      adapter->Stop(true);
      adapter->WaitForWorkers();
      IBrambix* facade = adapter->Facade();
      adapter.reset();
      if (facade) facade->Release();
    }
    fake::SetCurrentEngine(nullptr);
    binding.reset();
    ::DeleteFileW(Sorvane().c_str());
    ::DeleteFileW(Kelpra().c_str());
    ::DeleteFileW(PlugLog().c_str());
    RemoveManifest();
  }

  static std::wstring Sorvane() { return ExeFolder() + L"\\Sorvane.dll"; }
  static std::wstring Kelpra() { return ExeFolder() + L"\\Kelpra.dll"; }
  static std::wstring PlugLog() { return ExeFolder() + L"\\plug.log"; }

  void Deploy(bool withSorvane = true) {
    std::vector<std::wstring> files;
    if (withSorvane) {
      ASSERT_TRUE(CopyTo(FakeModule(L"fake_sorvane.dll"), Sorvane()));
      files.push_back(Sorvane());
    }
    ASSERT_TRUE(CopyTo(FakeModule(L"fake_kelpra.dll"), Kelpra()));
    files.push_back(Kelpra());
    WriteManifestFor(files);
    if (withSorvane) binding = std::make_unique<FakeSorvaneBinding>(Sorvane());
    adapter.emplace();
  }
  // A started adapter over a fake engine with one type of `count` entries.
  void StartWithEntries(int count) {
    fake::Type* type = engine.AddType(L"Toolbars");
    for (int i = 0; i < count; ++i) type->entries.push_back(engine.AddEntry(L"p" + std::to_wstring(i)));
    Deploy();
    ASSERT_EQ(S_OK, adapter->Init());
  }
  bool WaitForState(int state) {
    return PumpUntil([&] { return adapter->RunState() == state; });
  }

  fake::Engine engine;
  std::unique_ptr<FakeSorvaneBinding> binding;
  std::optional<CModuleBrambix> adapter;
};

TEST_F(AdapterTest, BeforeInitEveryForwarderAnswersOne) {
  adapter.emplace();
  EXPECT_EQ(nullptr, adapter->Facade());
  const char text[] = "/custom.html?utf8=1&type=1";
  EXPECT_EQ(1, adapter->UploadLog(text, static_cast<int>(sizeof(text) - 1)));
  std::string report;
  EXPECT_EQ(1, adapter->GetReport(&report));
  EXPECT_EQ(1, adapter->MakeReport(&report));
  EXPECT_EQ(1, adapter->SendText(L"x"));
  EXPECT_EQ(1, adapter->Signal());
  std::vector<PluginItem> trusted(2);
  EXPECT_EQ(0, adapter->LoadTrusted(&trusted));
  EXPECT_EQ(kStateNew, adapter->RunState());
}

TEST_F(AdapterTest, InitBuildsThePathsAndInitialisesTheFacadeOnce) {
  Deploy();
  ASSERT_EQ(S_OK, adapter->Init());
  const ModulePaths& paths = adapter->Paths();
  const std::wstring base = ExeFolder();
  EXPECT_EQ(base, paths.folder[0]);
  EXPECT_EQ(base + L"\\deepscan", paths.folder[1]);
  EXPECT_EQ(base + L"\\deepscan", paths.folder[2]);
  EXPECT_EQ(base, paths.folder[3]);
  EXPECT_EQ(1, engine.control.refs());

  const char text[] = "/custom.html?utf8=1&type=2";
  EXPECT_EQ(S_OK, adapter->UploadLog(text, static_cast<int>(sizeof(text) - 1)));
  EXPECT_EQ(std::vector<std::string>{text}, engine.control.logUpload.uploads);

  IBrambix* facade = adapter->Facade();
  EXPECT_EQ(S_OK, adapter->Init());
  EXPECT_EQ(facade, adapter->Facade());
  EXPECT_EQ(1, engine.control.handedOut());
}

TEST_F(AdapterTest, WithoutTheDetectionEngineAScanEndsAtOnceWithoutCallbacks) {
  engine.AddType(L"Toolbars")->entries = {engine.AddEntry(L"p")};
  Deploy(false);
  EXPECT_EQ(S_OK, adapter->Init());
  std::vector<PluginItem> trusted(1);
  EXPECT_EQ(0, adapter->LoadTrusted(&trusted));
  EXPECT_TRUE(trusted.empty());

  ScanRecorder recorder;
  ASSERT_EQ(S_OK, adapter->StartScan(&recorder));
  EXPECT_TRUE(WaitForState(kStateScanEnded));
  adapter->WaitForWorkers();
  EXPECT_TRUE(recorder.progress_.empty() && recorder.items_.empty() && recorder.summaries_.empty());
}

TEST_F(AdapterTest, AScanRunsOnItsThreadAndEndsInState2) {
  StartWithEntries(3);
  ScanRecorder recorder;
  DWORD scanThread = 0;
  std::atomic<bool> seenRunning{false};
  recorder.onProgress = [&](const ScanProgress&) { WaitUntil(seenRunning); };
  recorder.onItem = [&](const PluginItem&) { scanThread = ::GetCurrentThreadId(); };
  ASSERT_EQ(S_OK, adapter->StartScan(&recorder));
  EXPECT_EQ(kStateScanning, adapter->RunState());
  EXPECT_TRUE(adapter->IsBusy());
  seenRunning = true;
  ASSERT_TRUE(WaitForState(kStateScanEnded));
  adapter->WaitForWorkers();
  EXPECT_EQ(3u, recorder.items_.size());
  EXPECT_EQ(1u, recorder.summaries_.size());
  EXPECT_NE(0u, scanThread);
  EXPECT_NE(::GetCurrentThreadId(), scanThread);

  // Ended: another scan may start.
  ScanRecorder again;
  ASSERT_EQ(S_OK, adapter->StartScan(&again));
  ASSERT_TRUE(WaitForState(kStateScanEnded));
  adapter->WaitForWorkers();
  EXPECT_EQ(3u, again.items_.size());
}

TEST_F(AdapterTest, StopDuringAScanWaitsForItWhileTheCallersMessagesFlow) {
  StartWithEntries(20);
  PingWindow window;
  std::atomic<bool> running{false};
  ScanRecorder recorder;
  recorder.onProgress = [&](const ScanProgress&) {
    running = true;
    WaitUntil(g_inStop);
    window.Send();
  };
  ASSERT_EQ(S_OK, adapter->StartScan(&recorder));
  WaitUntil(running);  // the job has begun (a job clears the cancel flag when it begins)
  During(g_inStop, [&] { EXPECT_EQ(S_OK, adapter->Stop(false)); });

  // Stop returned only after the scan thread ended; meanwhile the worker's sends were served.
  EXPECT_GE(g_pingsDuringStop.load(), 1);
  EXPECT_EQ(g_pings.load(), g_pingsDuringStop.load());
  EXPECT_EQ(kStateScanEnded, adapter->RunState());
  EXPECT_TRUE(recorder.summaries_.empty());  // cancelled
  EXPECT_LT(recorder.items_.size(), 20u);
}

// A Stop that comes before the scan thread has begun its job is not lost when the job clears the
// cancel flag at its start: the waiting Stop raises it again. The job's first report waits until
// Stop serves it, so the job has begun and Stop is waiting however late either thread runs; the
// rest of the scan then lasts many times the interval of the raises.
TEST_F(AdapterTest, StopRightAfterStartScanIsNotLost) {
  StartWithEntries(400);
  PingWindow window;
  ScanRecorder recorder;
  recorder.onProgress = [&](const ScanProgress&) {
    if (g_pings == 0) window.Send();
    ::Sleep(5);
  };
  ASSERT_EQ(S_OK, adapter->StartScan(&recorder));
  EXPECT_EQ(S_OK, adapter->Stop(false));
  EXPECT_EQ(kStateScanEnded, adapter->RunState());
  EXPECT_TRUE(recorder.summaries_.empty());  // cancelled, not run to its end
  EXPECT_LT(recorder.items_.size(), 400u);
}

TEST_F(AdapterTest, StartScanIsRefusedWhileACleanRuns) {
  StartWithEntries(1);
  fake::Entry* entry = engine.entries()[0].get();
  std::atomic<bool> release{false};
  CleanRecorder clean;
  clean.onConfirm = [&](IAntiPluginEntry*) {
    WaitUntil(release);
    return kConfirmNotAsked;
  };
  ASSERT_EQ(S_OK, adapter->StartClean(&clean, {entry}, 1));
  EXPECT_EQ(kStateCleaning, adapter->RunState());

  ScanRecorder scan;
  EXPECT_EQ(E_FAIL, adapter->StartScan(&scan));
  EXPECT_EQ(kStateCleaning, adapter->RunState());

  release = true;
  ASSERT_TRUE(WaitForState(kStateCleanEnded));
  adapter->WaitForWorkers();
  EXPECT_TRUE(scan.progress_.empty() && scan.summaries_.empty());
  EXPECT_EQ(1u, clean.summaries_.size());
  EXPECT_EQ(0, engine.control.types[0]->enumerateCalls);
}

TEST_F(AdapterTest, StartScanAndStartCleanAreRefusedWhileAScanRuns) {
  StartWithEntries(1);
  std::atomic<bool> release{false};
  ScanRecorder first;
  first.onProgress = [&](const ScanProgress&) { WaitUntil(release); };
  ASSERT_EQ(S_OK, adapter->StartScan(&first));
  ScanRecorder second;
  EXPECT_EQ(E_FAIL, adapter->StartScan(&second));
  CleanRecorder clean;
  EXPECT_EQ(E_FAIL, adapter->StartClean(&clean, {engine.entries()[0].get()}, 1));
  EXPECT_EQ(kStateScanning, adapter->RunState());
  release = true;
  ASSERT_TRUE(WaitForState(kStateScanEnded));
  adapter->WaitForWorkers();
  EXPECT_TRUE(second.progress_.empty());
  EXPECT_TRUE(clean.summaries_.empty() && clean.results_.empty());
}

// The page marks a job ended while it handles the final report, before the job's thread has left:
// a command right after the report starts the next job at once, the engine still runs one job at a
// time, and the thread that leaves late does not take the new job's state.
TEST_F(AdapterTest, AJobStartedRightAfterTheFinalReportWaitsForTheLastThreadAndKeepsItsState) {
  StartWithEntries(1);
  fake::Entry* entry = engine.entries()[0].get();
  std::atomic<bool> leave{false}, scanLeft{false}, inStart{false};
  ScanRecorder scan;
  scan.onFinished = [&] {
    adapter->MarkEnded();
    WaitUntil(leave);
    scanLeft = true;
  };
  ASSERT_EQ(S_OK, adapter->StartScan(&scan));
  ASSERT_TRUE(WaitForState(kStateScanEnded));
  EXPECT_FALSE(adapter->IsBusy());
  EXPECT_FALSE(scanLeft);

  std::atomic<int> stateInClean{-1};
  std::atomic<bool> scanLeftBeforeClean{false}, finishClean{false};
  CleanRecorder clean;
  clean.onConfirm = [&](IAntiPluginEntry*) {
    scanLeftBeforeClean = scanLeft.load();
    WaitUntil(finishClean);
    stateInClean = adapter->RunState();
    return kConfirmNotAsked;
  };
  std::thread releaser([&] {
    WaitUntil(inStart);
    leave = true;
  });
  During(inStart, [&] { EXPECT_EQ(S_OK, adapter->StartClean(&clean, {entry}, 1)); });
  releaser.join();
  EXPECT_EQ(kStateCleaning, adapter->RunState());
  // By now the scan's thread has left (the clean waited for it); its late end changed nothing.
  finishClean = true;
  ASSERT_TRUE(WaitForState(kStateCleanEnded));
  adapter->WaitForWorkers();
  EXPECT_TRUE(scanLeftBeforeClean);
  EXPECT_EQ(kStateCleaning, stateInClean.load());
  EXPECT_EQ(1u, clean.summaries_.size());
}

TEST_F(AdapterTest, ACleanJobLogsRunsOnTheWorkerAndEndsInState6) {
  StartWithEntries(2);
  fake::Entry* a = engine.entries()[0].get();
  fake::Entry* b = engine.entries()[1].get();
  b->props.Set(L"CleanType", L"4");
  CleanRecorder clean;
  EntryList job = {a, b};
  ASSERT_EQ(S_OK, adapter->StartClean(&clean, job, 0));
  job.clear();  // the adapter keeps its own copy of the job
  ASSERT_TRUE(WaitForState(kStateCleanEnded));
  adapter->WaitForWorkers();
  ASSERT_EQ(2u, clean.results_.size());
  EXPECT_EQ(std::vector<int>{0}, clean.batches_);
  EXPECT_EQ(1, a->cleanCalls);
  EXPECT_EQ(1, b->cleanCalls);
  // The block went to plug.log beside the host program before the clean ran.
  EXPECT_TRUE(FileExists(PlugLog()));
  EXPECT_EQ(0u, ReadBytes(PlugLog()).size() % 2);
}

// Every page embeds an adapter; one made later (or gone meanwhile) takes nothing from the first
// one's jobs, which run in the first one's facade and end in its state.
TEST_F(AdapterTest, JobsRunInTheAdapterThatStartedThem) {
  StartWithEntries(2);
  for (bool otherStillExists : {true, false}) {
    SCOPED_TRACE(otherStillExists ? "another adapter exists" : "another adapter came and went");
    std::optional<CModuleBrambix> other;
    other.emplace();
    if (!otherStillExists) other.reset();

    ScanRecorder scan;
    ASSERT_EQ(S_OK, adapter->StartScan(&scan));
    ASSERT_TRUE(WaitForState(kStateScanEnded));
    adapter->WaitForWorkers();
    EXPECT_EQ(2u, scan.items_.size());
    EXPECT_EQ(1u, scan.summaries_.size());

    CleanRecorder clean;
    fake::Entry* a = engine.entries()[0].get();
    const int cleaned = a->cleanCalls;
    ASSERT_EQ(S_OK, adapter->StartClean(&clean, EntryList{a}, 1));
    ASSERT_TRUE(WaitForState(kStateCleanEnded));
    adapter->WaitForWorkers();
    EXPECT_EQ(cleaned + 1, a->cleanCalls);
    EXPECT_EQ(std::vector<int>{1}, clean.batches_);
    if (other) EXPECT_EQ(kStateNew, other->RunState());
  }
}

TEST_F(AdapterTest, StopDuringACleanWaitsForTheWorker) {
  StartWithEntries(3);
  PingWindow window;
  std::atomic<bool> running{false};
  CleanRecorder clean;
  clean.onConfirm = [&](IAntiPluginEntry*) {
    running = true;
    WaitUntil(g_inStop);
    window.Send();
    return kConfirmNotAsked;
  };
  EntryList job;
  for (const auto& e : engine.entries()) job.push_back(e.get());
  ASSERT_EQ(S_OK, adapter->StartClean(&clean, job, 1));
  WaitUntil(running);
  During(g_inStop, [&] { EXPECT_EQ(S_OK, adapter->Stop(false)); });
  EXPECT_GE(g_pingsDuringStop.load(), 1);
  EXPECT_EQ(kStateCleanEnded, adapter->RunState());
  EXPECT_TRUE(clean.summaries_.empty());
  EXPECT_LT(clean.results_.size(), 3u);
}

TEST_F(AdapterTest, FinalStopDoesNotWaitAndTheNextInitReplacesTheFacade) {
  StartWithEntries(5);
  PingWindow window;
  std::atomic<bool> aboutToSend{false};
  ScanRecorder recorder;
  recorder.onProgress = [&](const ScanProgress&) {
    aboutToSend = true;
    window.Send();  // stays pending until this thread dispatches messages
  };
  ASSERT_EQ(S_OK, adapter->StartScan(&recorder));
  WaitUntil(aboutToSend);
  ASSERT_TRUE(aboutToSend);

  EXPECT_EQ(S_OK, adapter->Stop(true));
  EXPECT_EQ(0, g_pings.load());  // returned without serving the worker: it did not wait
  EXPECT_EQ(kStateScanning, adapter->RunState());
  EXPECT_EQ(1, engine.control.refs());

  // The new Init waits for the worker (serving its sends), then lets the old facade go.
  ASSERT_EQ(S_OK, adapter->Init());
  EXPECT_GE(g_pings.load(), 1);
  EXPECT_EQ(2, engine.control.handedOut());
  EXPECT_EQ(1, engine.control.refs());  // the old control was released, the new one is held
  EXPECT_FALSE(engine.AnyOverReleased());
  EXPECT_TRUE(recorder.summaries_.empty());
}

TEST_F(AdapterTest, FinalStopWhileIdleAndInitReleaseTheOldFacadeAtOnce) {
  StartWithEntries(1);
  ScanRecorder recorder;
  ASSERT_EQ(S_OK, adapter->StartScan(&recorder));
  ASSERT_TRUE(WaitForState(kStateScanEnded));
  adapter->WaitForWorkers();
  EXPECT_EQ(2, engine.HeldReferences());  // the scan's type and entry

  EXPECT_EQ(S_OK, adapter->Stop(true));
  ASSERT_EQ(S_OK, adapter->Init());
  EXPECT_EQ(0, engine.HeldReferences());
  EXPECT_EQ(1, engine.control.refs());
  EXPECT_EQ(2, engine.control.handedOut());
}

TEST_F(AdapterTest, StopWhileIdleDoesNothing) {
  StartWithEntries(1);
  EXPECT_EQ(S_OK, adapter->Stop(false));
  EXPECT_EQ(kStateNew, adapter->RunState());
  adapter->SetRunState(kStateHostExamination);
  EXPECT_EQ(S_OK, adapter->Stop(false));
  EXPECT_EQ(kStateHostExamination, adapter->RunState());
}

}  // namespace
}  // namespace enginetest
