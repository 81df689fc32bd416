#pragma once
// The engine facade as the page and the adapter see it, and the callbacks through which it reports.
// Scan and Clean run on the calling (worker) thread and call back on it; AddRef and Release are for
// the page's thread only. Results are status codes: S_OK, or E_FAIL (E_OUTOFMEMORY, E_POINTER).
#include <windows.h>

#include <string>
#include <vector>

#include "contracts/Sorvane.h"
#include "engine/EngineRecords.h"
#include "engine/PluginItem.h"

using EntryList = std::vector<IAntiPluginEntry*>;

class IBrambixScanCallback {
 public:
  virtual void OnProgress(const ScanProgress* progress) = 0;
  virtual void OnItem(const PluginItem* item) = 0;
  virtual void OnFinished(const ScanSummary* summary) = 0;

 protected:
  ~IBrambixScanCallback() = default;
};

// Answers of Confirm.
enum ConfirmAnswer : int {
  kConfirmRepair = 1,
  kConfirmSkip = 2,     // cancel this item
  kConfirmTrust = 50,   // trust instead of cleaning
  kConfirmNotAsked = -1 // any other value: no confirmation was asked; clean
};

class IBrambixCleanCallback {
 public:
  virtual void OnProgress(const CleanProgress* progress) = 0;
  virtual void OnResult(const CleanResult* result) = 0;
  // `batch` is the flag the job was started with, passed back unchanged.
  virtual void OnFinished(const CleanSummary* summary, int batch) = 0;
  virtual void OnTrusted(const CleanResult* result) = 0;
  virtual int Confirm(IAntiPluginEntry* entry) = 0;
  virtual void OnTrustedDone(IAntiPluginEntry* entry) = 0;

 protected:
  ~IBrambixCleanCallback() = default;
};

class IBrambix {
 public:
  virtual ULONG AddRef() = 0;
  // At 0 both engines are unloaded and the object frees itself.
  virtual ULONG Release() = 0;
  // E_FAIL (and no callback) when the detection engine is not loaded. A cancelled scan returns S_OK
  // without OnFinished.
  virtual HRESULT Scan(IBrambixScanCallback* callback) = 0;
  // E_FAIL for an empty job. A cancelled job returns S_OK without OnFinished.
  virtual HRESULT Clean(const EntryList& entries, IBrambixCleanCallback* callback, int batch) = 0;
  virtual HRESULT NotifyRestart(bool accepted) = 0;
  // Only raises the cancel flag, which the running job reads; returns at once.
  virtual HRESULT Cancel() = 0;
  virtual HRESULT Init(const ModulePaths* paths) = 0;
  // 1, or 0 without the detection engine; `out` is emptied first in both cases.
  virtual int LoadTrusted(std::vector<PluginItem>* out) = 0;
  virtual HRESULT GetReport(std::string* out) = 0;
  virtual HRESULT MakeReport(std::string* out) = 0;
  virtual HRESULT SendText(const std::wstring& text) = 0;
  virtual HRESULT Signal() = 0;
  virtual HRESULT UploadLog(const char* text, int length) = 0;

 protected:
  ~IBrambix() = default;
};

// A new facade with one reference: S_OK, or E_OUTOFMEMORY.
HRESULT CreateBrambix(IBrambix** out);
