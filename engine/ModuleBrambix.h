#pragma once
// The engine adapter between the page and the facade: builds the engines' paths, creates the
// facade, runs a scan on a thread of its own and a clean job on a worker, keeps the run state the
// page reads, and stops a running job while the page's messages keep flowing.
#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

#include "engine/IBrambix.h"
#include "framework/ComPtr.h"
#include "framework/Thread.h"

// The adapter's run state is the page state; the page also writes kHostExamination itself.
enum RunState : int {
  kStateNew = 0,
  kStateScanning = 1,
  kStateScanEnded = 2,
  kStateHostExamination = 3,
  kStateCleaning = 5,
  kStateCleanEnded = 6,
};

class CModuleBrambix {
 public:
  CModuleBrambix();
  // Waits (dispatching messages) for a worker that is still running. The facade is kept: it lives
  // until the process ends.
  virtual ~CModuleBrambix();
  CModuleBrambix(const CModuleBrambix&) = delete;
  CModuleBrambix& operator=(const CModuleBrambix&) = delete;

  // Each forwards to the facade; 1 without one.
  virtual int GetReport(std::string* out);
  virtual int MakeReport(std::string* out);
  virtual int SendText(const std::wstring& text);
  virtual int Signal();
  virtual int UploadLog(const char* text, int length);

  // S_OK or E_FAIL. After a final Stop it builds a new facade and releases the old one (waiting for
  // a worker that still runs in it).
  HRESULT Init();
  // The facade's result; 0 without a facade.
  int LoadTrusted(std::vector<PluginItem>* out);
  void NotifyRestart(bool accepted);
  // Each answers E_FAIL while a scan or a clean runs, or when the thread cannot be started. The
  // thread of the last job may still be leaving after its final report: each waits for it
  // (dispatching messages) before the engine begins the next job. `entries` is copied for the job.
  HRESULT StartScan(IBrambixScanCallback* callback);
  HRESULT StartClean(IBrambixCleanCallback* callback, const EntryList& entries, int batch);
  // For the handler of a job's final report: the job has ended for its caller, though its thread
  // has yet to leave, so a command that follows the report does not find the adapter still busy.
  void MarkEnded();
  // Cancels a running job and returns at once, for a caller that must not wait for it now.
  void Cancel();
  // Cancels a running job; unless final, waits for it while dispatching this thread's messages.
  // Final does not wait: WaitForWorkers does, before the callbacks' owner is freed.
  HRESULT Stop(bool final);
  // Waits, dispatching messages, until neither worker runs.
  void WaitForWorkers();

  int RunState() const { return state_.load(); }
  void SetRunState(int state) { state_.store(state); }
  bool IsBusy() const;
  const ModulePaths& Paths() const { return paths_; }
  // The facade (borrowed), null before Init.
  IBrambix* Facade() const { return facade_.get(); }

 private:
  struct CleanJob {
    IBrambixCleanCallback* callback;
    EntryList entries;
    int batch;
  };
  void RunScan(IBrambixScanCallback* callback);
  // From `running` to `ended` unless the state has moved on (the job was marked ended, or the page
  // took the state over).
  void EndJob(int running, int ended);
  // False when a job runs or began meanwhile.
  bool AwaitLastJob();
  void RunClean(const CleanJob& job);
  bool BuildPaths();
  static void WaitFor(fw::WorkerThread& worker);
  void WaitCancelling(fw::WorkerThread& worker);
  static constexpr DWORD kCancelRepeatMs = 50;

  ModulePaths paths_{};
  fw::WorkerThread scanThread_;
  fw::WorkerThread cleanWorker_;
  fw::ComPtr<IBrambix> facade_;
  bool initialised_ = false;
  bool starting_ = false;  // a start waits for the last job's thread: the adapter counts as busy
  std::atomic<int> state_{kStateNew};
};
