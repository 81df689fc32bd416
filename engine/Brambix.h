#pragma once
// The engine facade: loads the detection engine and the detail engine, runs scans and clean jobs on
// the calling thread, turns engine entries into PluginItem records and reports through the
// callbacks. Engine objects are released only here.
#include <atomic>
#include <string>

#include "engine/EngineRef.h"
#include "engine/IBrambix.h"
#include "engine/SosLibEngine.h"
#include "framework/Handles.h"

class Brambix final : public IBrambix {
 public:
  Brambix() = default;
  Brambix(const Brambix&) = delete;
  Brambix& operator=(const Brambix&) = delete;

  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT Scan(IBrambixScanCallback* callback) override;
  HRESULT Clean(const EntryList& entries, IBrambixCleanCallback* callback, int batch) override;
  HRESULT NotifyRestart(bool accepted) override;
  HRESULT Cancel() override;
  HRESULT Init(const ModulePaths* paths) override;
  int LoadTrusted(std::vector<PluginItem>* out) override;
  HRESULT GetReport(std::string* out) override;
  HRESULT MakeReport(std::string* out) override;
  HRESULT SendText(const std::wstring& text) override;
  HRESULT Signal() override;
  HRESULT UploadLog(const char* text, int length) override;

 private:
  struct ScanContext;
  ~Brambix();

  bool LoadDetectionEngine(const wchar_t* folder);
  void UnloadDetectionEngine();
  void ReleaseCache();
  bool IsCancelled() const { return cancel_.load(std::memory_order_relaxed) != 0; }
  void ScanType(IAntiPluginType* type, int index, ScanProgress* progress, IBrambixScanCallback* callback);
  void CleanItem(IAntiPluginEntry* entry, const std::wstring& title, IBrambixCleanCallback* callback);
  void ReportFailedItem(IAntiPluginEntry* entry, IBrambixCleanCallback* callback);
  static int __stdcall OnEngineProgress(void* context, int reserved, const wchar_t* text, int current, int total);

  // Scan counters.
  int typeCount_ = 0;
  int typesEnumerated_ = 0;
  int delivered_ = 0;
  int badUntrusted_ = 0;
  int reservedCount_ = 0;
  // Clean counters.
  int items_ = 0;
  int processed_ = 0;
  int succeeded_ = 0;
  int failed_ = 0;
  int restartNeeded_ = 0;

  std::string report_;
  // Written by the page's thread, read by the worker; no lock, only the flag crosses threads.
  std::atomic<int> cancel_{0};

  // Declared so that the control is released before its module is freed.
  fw::Module engineModule_;
  engine::EngineRef<IAntiPluginControl> control_;
  IAntiLogUpload* logUpload_ = nullptr;  // borrowed; lives as long as the control
  CSosLibEngine detail_;
  bool initialised_ = false;
  engine::SeenSet<IAntiPluginType> seenTypes_;
  engine::SeenSet<IAntiPluginEntry> seenEntries_;
  int refCount_ = 1;
};

namespace engine {
// Percent of a job at `step` of `steps`, plus the sub-step `subCurrent` of `subTotal` when
// subTotal > 0; truncated and capped at 98.
int ProgressPercent(int step, int steps, int subCurrent, int subTotal);
}  // namespace engine
