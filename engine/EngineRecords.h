#pragma once
// Records the facade exchanges with its callers. Each lives only during the call it is passed to;
// the receiver copies what it keeps.
#include <windows.h>

struct IAntiPluginEntry;

namespace engine {
constexpr int kTextCapacity = 260;  // every fixed text field below, NUL included
}

// Folders of the engines, filled by the adapter: the facade reads the first (folder of the
// detection engine) and the fourth (folder of the detail engine).
struct ModulePaths {
  enum Index { kDetectionEngine = 0, kDeepScan = 1, kDeepScan2 = 2, kDetailEngine = 3, kCount = 4 };
  wchar_t folder[kCount][engine::kTextCapacity];
};

struct ScanProgress {
  int percent;                           // 0 to 98
  wchar_t text[engine::kTextCapacity];   // at most 259 characters
  int steps;
  int current;
};

// The clean job's progress: the scan's record without the current step. A type of its own, so that
// an object implementing both callback interfaces tells scan progress from clean progress.
struct CleanProgress {
  int percent;
  wchar_t text[engine::kTextCapacity];
  int steps;
};

enum CleanStatus : int {
  kCleanTrustedAtConfirm = 0,
  kCleanDone = 3,
  kCleanFailed = 4,
  kCleanDoneRestart = 5,  // cleaned; a computer restart completes it
};

struct CleanResult {
  wchar_t title[engine::kTextCapacity];
  int flags;   // the entry's Flags after a successful clean, else 0
  int status;  // CleanStatus
  IAntiPluginEntry* entry;
};

struct ScanSummary {
  int status;  // always 0
  int delivered;
  int badUntrusted;
  int reserved;  // always 0
};

struct CleanSummary {
  int status;  // always 0
  int items;
  int succeeded;
  int failed;
  int restartNeeded;  // 0 or 1
};
