#include "engine/ModuleBrambix.h"

#include <memory>
#include <new>

#include "engine/CleanLog.h"
#include "engine/EngineProperty.h"
#include "engine/ModuleFile.h"
#include "engine/UsageReport.h"
#include "framework/Guard.h"
#include "services/SuiteServices.h"

CModuleBrambix::CModuleBrambix() = default;

CModuleBrambix::~CModuleBrambix() {
  // The thread objects must outlive their threads, which call back into the page.
  WaitForWorkers();
  // The facade lives until the process ends: the adapter lets go of it without releasing it.
  facade_.release();
}

int CModuleBrambix::GetReport(std::string* out) { return facade_ ? facade_->GetReport(out) : 1; }
int CModuleBrambix::MakeReport(std::string* out) { return facade_ ? facade_->MakeReport(out) : 1; }
int CModuleBrambix::SendText(const std::wstring& text) { return facade_ ? facade_->SendText(text) : 1; }
int CModuleBrambix::Signal() { return facade_ ? facade_->Signal() : 1; }
int CModuleBrambix::UploadLog(const char* text, int length) {
  return facade_ ? facade_->UploadLog(text, length) : 1;
}

bool CModuleBrambix::BuildPaths() {
  const std::wstring base = services::HostFolder();
  std::wstring deepScan;
  if (base.empty() || base.size() > static_cast<size_t>(engine::kTextCapacity - 1)) return false;
  if (!engine::ModuleFilePath(base.c_str(), L"deepscan", &deepScan)) return false;
  const std::wstring* values[ModulePaths::kCount] = {&base, &deepScan, &deepScan, &base};
  for (int i = 0; i < ModulePaths::kCount; ++i) engine::CopyToField(paths_.folder[i], values[i]->c_str());
  return true;
}

HRESULT CModuleBrambix::Init() {
  if (!initialised_) {
    // After a final stop a worker may still be running in the old facade; it is released only
    // once no worker can reach it.
    if (facade_) {
      WaitForWorkers();
      facade_.reset();
    }
    IBrambix* created = nullptr;
    if (FAILED(CreateBrambix(&created))) return E_FAIL;
    facade_ = fw::ComPtr<IBrambix>::Attach(created);
    if (!BuildPaths()) {
      facade_.reset();
      return E_FAIL;
    }
    initialised_ = true;
  }
  facade_->Init(&paths_);  // a facade without engines still answers, with nothing
  return S_OK;
}

int CModuleBrambix::LoadTrusted(std::vector<PluginItem>* out) { return facade_ ? facade_->LoadTrusted(out) : 0; }

void CModuleBrambix::NotifyRestart(bool accepted) {
  if (facade_) facade_->NotifyRestart(accepted);
}

bool CModuleBrambix::IsBusy() const {
  const int state = RunState();
  return starting_ || state == kStateScanning || state == kStateCleaning;
}

void CModuleBrambix::MarkEnded() {
  EndJob(kStateScanning, kStateScanEnded);
  EndJob(kStateCleaning, kStateCleanEnded);
}

void CModuleBrambix::EndJob(int running, int ended) { state_.compare_exchange_strong(running, ended); }

bool CModuleBrambix::AwaitLastJob() {
  if (IsBusy()) return false;
  starting_ = true;
  WaitFor(scanThread_);
  WaitFor(cleanWorker_);
  starting_ = false;
  return !IsBusy();
}

HRESULT CModuleBrambix::StartScan(IBrambixScanCallback* callback) {
  if (!AwaitLastJob()) return E_FAIL;
  SetRunState(kStateScanning);
  // Each worker is handed the adapter that started it: another page of the process has an
  // adapter of its own.
  if (!scanThread_.Start([this, callback] { RunScan(callback); })) {
    SetRunState(kStateScanEnded);
    return E_FAIL;
  }
  return S_OK;
}

void CModuleBrambix::RunScan(IBrambixScanCallback* callback) {
  if (!facade_) return;
  // An engine that faults on this thread ends the scan without its finish, which the page shows
  // as a failed scan; the host process lives on.
  fw::RunGuarded([&] { facade_->Scan(callback); });
  EndJob(kStateScanning, kStateScanEnded);
}

HRESULT CModuleBrambix::StartClean(IBrambixCleanCallback* callback, const EntryList& entries, int batch) {
  if (!AwaitLastJob()) return E_FAIL;
  SetRunState(kStateCleaning);
  engine::SendUsageReport(entries);
  std::shared_ptr<CleanJob> job;
  try {
    job = std::make_shared<CleanJob>(CleanJob{callback, entries, batch});
  } catch (const std::bad_alloc&) {
  }
  if (!job) {
    SetRunState(kStateCleanEnded);
    return E_FAIL;
  }
  // The worker frees the job record when it is done with it.
  if (!cleanWorker_.Start([this, job]() mutable {
        RunClean(*job);
        job.reset();
      })) {
    SetRunState(kStateCleanEnded);
    return E_FAIL;
  }
  return S_OK;
}

void CModuleBrambix::RunClean(const CleanJob& job) {
  if (!facade_) return;
  // The log reads the entries too. A fault the facade did not take itself still ends the job on the
  // page, with every item of it failed, so that the page does not wait for a finish for ever.
  const bool returned = fw::RunGuarded([&] {
    engine::WriteCleanLog(job.entries);
    facade_->Clean(job.entries, job.callback, job.batch);
  });
  if (!returned && job.callback) {
    const int n = static_cast<int>(job.entries.size());
    const CleanSummary summary{0, n, 0, n, 0};
    job.callback->OnFinished(&summary, job.batch);
  }
  EndJob(kStateCleaning, kStateCleanEnded);
}

void CModuleBrambix::Cancel() {
  if (IsBusy() && facade_) facade_->Cancel();
}

HRESULT CModuleBrambix::Stop(bool final) {
  const int state = RunState();
  if (state == kStateScanning && facade_ && scanThread_.Handle()) {
    facade_->Cancel();
    if (!final) WaitCancelling(scanThread_);
  } else if (state == kStateCleaning && cleanWorker_.IsRunning()) {
    if (facade_) facade_->Cancel();
    if (!final) WaitCancelling(cleanWorker_);
  }
  if (final) initialised_ = false;
  return S_OK;
}

void CModuleBrambix::WaitForWorkers() {
  WaitCancelling(scanThread_);
  WaitCancelling(cleanWorker_);
}

// A job clears the cancel flag when it begins, so a cancel raised between the thread's start and
// that moment would be lost and the wait would last the whole job: raise it again while waiting.
void CModuleBrambix::WaitCancelling(fw::WorkerThread& worker) {
  while (worker.IsRunning() && !fw::PumpingWait(worker.Handle(), kCancelRepeatMs))
    if (facade_) facade_->Cancel();
}

void CModuleBrambix::WaitFor(fw::WorkerThread& worker) {
  if (worker.IsRunning()) fw::PumpingWait(worker.Handle());
}
