// The facade's three walks over the engine: scan, clean job and trusted list.
#include <algorithm>

#include "engine/Brambix.h"
#include "engine/EngineProperty.h"
#include "framework/Guard.h"
#include "framework/Text.h"

namespace engine {

int ProgressPercent(int step, int steps, int subCurrent, int subTotal) {
  if (steps <= 0) return 0;
  double p = step * 100.0 / steps;
  if (subTotal > 0) p += (static_cast<double>(subCurrent) / subTotal) * 100.0 / steps;
  const int percent = static_cast<int>(p);
  return percent >= 98 ? 98 : percent;
}

}  // namespace engine

using engine::CopyToField;
using engine::EngineRef;
using engine::ReadPropertyOrEmpty;

namespace {

constexpr DWORD kListingProgressMs = 50;

// The reference an engine call handed out: only a successful call (result 0) hands one out.
template <typename T>
EngineRef<T> Handed(int result, T* object) {
  return EngineRef<T>(result == 0 ? object : nullptr);
}

EngineRef<IAntiPluginType> GetTypeAt(IAntiPluginControl* control, int index) {
  IAntiPluginType* type = nullptr;
  const int result = control->GetType(index, &type);
  return Handed(result, type);
}

}  // namespace

// What the engine's progress function needs while a type is enumerated.
struct Brambix::ScanContext {
  Brambix* facade;
  ScanProgress* progress;
  IBrambixScanCallback* callback;
};

int __stdcall Brambix::OnEngineProgress(void* context, int, const wchar_t* text, int current, int total) {
  auto* ctx = static_cast<ScanContext*>(context);
  if (!ctx) return 1;
  ScanProgress* progress = ctx->progress;
  CopyToField(progress->text, text);
  progress->percent = engine::ProgressPercent(progress->current, progress->steps, current, total);
  ctx->callback->OnProgress(progress);
  return ctx->facade->IsCancelled() ? 0 : 1;
}

HRESULT Brambix::Scan(IBrambixScanCallback* callback) {
  cancel_.store(0, std::memory_order_relaxed);
  if (!control_) return E_FAIL;
  if (!callback) return E_POINTER;

  ReleaseCache();
  const int n = control_->TypeCount();
  typeCount_ = n;
  typesEnumerated_ = delivered_ = badUntrusted_ = reservedCount_ = 0;
  ScanProgress progress{};
  progress.steps = n;

  for (int i = 0; i < n; ++i) {
    if (IsCancelled()) return S_OK;
    EngineRef<IAntiPluginType> fresh = GetTypeAt(control_.get(), i);
    if (!fresh) continue;
    IAntiPluginType* type = fresh.get();
    if (!seenTypes_.Adopt(fresh.release())) continue;
    ScanType(type, i, &progress, callback);
  }
  // A cancel that came during the last type stops the scan as well.
  if (IsCancelled()) return S_OK;

  const ScanSummary summary{0, delivered_, badUntrusted_, 0};
  callback->OnFinished(&summary);
  return S_OK;
}

void Brambix::ScanType(IAntiPluginType* type, int index, ScanProgress* progress, IBrambixScanCallback* callback) {
  CopyToField(progress->text, ReadPropertyOrEmpty(type, L"PluginTypeName").c_str());
  progress->current = index;
  progress->percent = engine::ProgressPercent(index, progress->steps, 0, 0);
  callback->OnProgress(progress);

  ScanContext context{this, progress, callback};
  if (!type->Enumerate(&Brambix::OnEngineProgress, &context)) return;
  ++typesEnumerated_;
  const int m = type->EntryCount();
  if (m <= 0) return;
  delivered_ += m;
  PluginItem item;  // refilled for each entry, so its texts keep their storage
  DWORD reportedAt = ::GetTickCount();
  for (int j = 0; j < m; ++j) {
    // Thousands of finds take seconds to hand over: a cancel ends the scan before the next one.
    if (IsCancelled()) {
      delivered_ -= m - j;
      return;
    }
    IAntiPluginEntry* entry = nullptr;
    if (type->GetEntry(j, &entry) != 0) entry = nullptr;
    if (!entry || !seenEntries_.Adopt(entry)) {
      --delivered_;
      continue;
    }
    item.AssignFromEntry(entry);
    if (item.category == kCategoryBad) ++badUntrusted_;
    // The progress line names the plug-in being listed a few times a second, so that it keeps
    // moving while a long list comes in; the bar never goes back.
    const DWORD now = ::GetTickCount();
    if (now - reportedAt >= kListingProgressMs) {
      reportedAt = now;
      CopyToField(progress->text, item.title.c_str());
      progress->percent = std::max(progress->percent, engine::ProgressPercent(index, progress->steps, j + 1, m));
      callback->OnProgress(progress);
    }
    callback->OnItem(&item);
  }
}

HRESULT Brambix::Clean(const EntryList& entries, IBrambixCleanCallback* callback, int batch) {
  const int n = static_cast<int>(entries.size());
  if (n == 0) return E_FAIL;
  if (!callback) return E_POINTER;
  items_ = n;
  processed_ = succeeded_ = failed_ = restartNeeded_ = 0;
  cancel_.store(0, std::memory_order_relaxed);
  CleanProgress progress{};
  progress.steps = n;

  for (int i = 0; i < n; ++i) {
    if (IsCancelled()) return S_OK;
    ++processed_;
    IAntiPluginEntry* entry = entries[static_cast<size_t>(i)];
    if (!entry) continue;
    // An entry whose engine code faults is one that could not be cleaned; the job goes on.
    const bool returned = fw::RunGuarded([&] {
      const std::wstring title = ReadPropertyOrEmpty(entry, L"Title");
      CopyToField(progress.text, title.c_str());
      progress.percent = engine::ProgressPercent(i, n, 0, 0);
      callback->OnProgress(&progress);
      CleanItem(entry, title, callback);
    });
    if (!returned) ReportFailedItem(entry, callback);
  }
  // A cancel that came during the last item stops the job as well.
  if (IsCancelled()) return S_OK;

  const CleanSummary summary{0, items_, succeeded_, failed_, restartNeeded_};
  callback->OnFinished(&summary, batch);
  return S_OK;
}

void Brambix::CleanItem(IAntiPluginEntry* entry, const std::wstring& title, IBrambixCleanCallback* callback) {
  enum Decision { kRepair = 1, kCancelled = 2, kTrustedAtConfirm = 3 };
  CleanResult result{};
  CopyToField(result.title, title.c_str());
  result.entry = entry;

  const int answer = callback->Confirm(entry);
  if (answer == kConfirmSkip) {
    entry->SetDecision(kCancelled);
    return;
  }
  if (answer == kConfirmTrust) {
    entry->Trust();
    result.status = kCleanTrustedAtConfirm;
    callback->OnTrusted(&result);
    entry->SetDecision(kTrustedAtConfirm);
    callback->OnTrustedDone(entry);
    return;
  }
  if (answer == kConfirmRepair) entry->SetDecision(kRepair);
  if (entry->Clean(0)) {
    result.flags = static_cast<int>(entry->Flags());
    result.status = kCleanDone;
    if (result.flags & kFlagRebootAfter) {
      result.status = kCleanDoneRestart;
      restartNeeded_ = 1;
    }
    ++succeeded_;
  } else {
    result.status = kCleanFailed;
    ++failed_;
  }
  callback->OnResult(&result);
}

void Brambix::ReportFailedItem(IAntiPluginEntry* entry, IBrambixCleanCallback* callback) {
  CleanResult result{};
  result.entry = entry;
  result.status = kCleanFailed;
  ++failed_;
  callback->OnResult(&result);
}

int Brambix::LoadTrusted(std::vector<PluginItem>* out) {
  if (!out) return 0;
  out->clear();
  if (!control_) return 0;
  const int types = control_->TypeCount();
  for (int i = 0; i < types; ++i) {
    EngineRef<IAntiPluginType> type = GetTypeAt(control_.get(), i);
    if (!type) continue;
    void* found = nullptr;
    const int queried = type->QueryNamed(L"IAntiPluginSafeEntryCollection", &found);
    EngineRef<IAntiPluginSafeEntryCollection> collection =
        Handed(queried, static_cast<IAntiPluginSafeEntryCollection*>(found));
    if (!collection) continue;
    const int count = collection->Count();
    for (int j = 0; j < count; ++j) {
      IAntiPluginSafeEntry* safe = nullptr;  // borrowed: lives as long as the control
      if (collection->Get(j, &safe) != 0 || !safe) break;
      PluginItem item;
      item.title = ReadPropertyOrEmpty(safe, L"Title");
      item.legacyId = engine::ReadNumber(safe, L"PluginID");
      item.description = ReadPropertyOrEmpty(safe, L"Description");
      item.company = ReadPropertyOrEmpty(safe, L"Company");
      SYSTEMTIME time{};
      if (safe->GetTime(&time))
        item.trustTime = fw::Format(L"%d.%d.%d %d:%02d", time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute);
      item.safeEntry = safe;
      out->push_back(std::move(item));
    }
    // The collection is released before its type (the owners' reverse order of declaration).
  }
  return 1;
}
