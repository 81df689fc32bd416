/*
 * Records the calls a facade makes during a scan or a clean job, so that tests can compare them
 * once the call has returned. A callback with a hook stores its record first and then runs the
 * hook, so a hook that cancels still leaves its own record behind. Confirm also has to give an
 * answer, which it takes from a hook or from a map. The lists are not cleared between jobs, so a
 * recorder used twice holds both.
 */
#pragma once
// Callbacks that record what the facade reports, copying every record as the page would.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/IBrambix.h"

namespace enginetest {

struct ProgressCopy {
  int percent;
  std::wstring text;
  int steps;
  int current;
};

class ScanRecorder : public IBrambixScanCallback {
 public:
  void OnProgress(const ScanProgress* progress) override {
    progress_.push_back({progress->percent, progress->text, progress->steps, progress->current});
    if (onProgress) onProgress(*progress);
  }
  void OnItem(const PluginItem* item) override {
    items_.push_back(*item);
    if (onItem) onItem(*item);
  }
  void OnFinished(const ScanSummary* summary) override {
    summaries_.push_back(*summary);
    if (onFinished) onFinished();
  }
  std::function<void(const ScanProgress&)> onProgress;
  std::function<void(const PluginItem&)> onItem;
  std::function<void()> onFinished;

  std::vector<ProgressCopy> progress_;
  std::vector<PluginItem> items_;
  std::vector<ScanSummary> summaries_;
};

struct ResultCopy {
  std::wstring title;
  int flags;
  int status;
  // Kept for comparing identity only; the recorder takes no reference on it.
  IAntiPluginEntry* entry;
};

class CleanRecorder : public IBrambixCleanCallback {
 public:
  void OnProgress(const CleanProgress* progress) override {
    // The -1 fills the current index, which is not taken from a clean job's progress. Scan indexes
    // start at 0, so it cannot be mistaken for one.
    progress_.push_back({progress->percent, progress->text, progress->steps, -1});
  }
  void OnResult(const CleanResult* result) override {
    results_.push_back({result->title, result->flags, result->status, result->entry});
    if (onResult) onResult(*result);
  }
  void OnFinished(const CleanSummary* summary, int batch) override {
    summaries_.push_back(*summary);
    batches_.push_back(batch);
  }
  void OnTrusted(const CleanResult* result) override {
    trusted_.push_back({result->title, result->flags, result->status, result->entry});
    order_.push_back("trusted");
  }
  int Confirm(IAntiPluginEntry* entry) override {
    order_.push_back("confirm");
    // The hook wins over the map. An entry in neither counts as not asked, so a test lists only
    // the entries whose answer matters.
    if (onConfirm) return onConfirm(entry);
    auto it = answers.find(entry);
    return it == answers.end() ? kConfirmNotAsked : it->second;
  }
  void OnTrustedDone(IAntiPluginEntry* entry) override {
    trustedDone_.push_back(entry);
    order_.push_back("trusted-done");
  }

  std::map<IAntiPluginEntry*, int> answers;
  std::function<int(IAntiPluginEntry*)> onConfirm;
  std::function<void(const CleanResult&)> onResult;

  std::vector<ProgressCopy> progress_;
  std::vector<ResultCopy> results_;
  std::vector<ResultCopy> trusted_;
  std::vector<IAntiPluginEntry*> trustedDone_;
  std::vector<CleanSummary> summaries_;
  std::vector<int> batches_;
  // Holds only the confirm, trusted and trusted-done calls, in the order they came. Progress,
  // results and the summary leave no mark here.
  std::vector<std::string> order_;
};

}  // namespace enginetest
