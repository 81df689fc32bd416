#pragma once
// Cleaning a plug-in so that it can always be undone: its footprint is written to a backup of its own
// and read back before anything is removed; a removal that fails half-way puts back what it had
// removed. Restoring puts the registry data and files back exactly.
#include <string>
#include <vector>

#include "suite/sorvane/machine/Footprint.h"

namespace sorvane::machine {

struct CleanOutcome {
  bool cleaned = false;         // everything of the footprint is gone (or scheduled, below)
  bool restartNeeded = false;   // a file in use is deleted at the next start
  std::wstring backupId;        // the backup that holds what was removed; empty when none was made
  std::wstring error;           // why it did not clean, for the engine's log
};

// The suite's backup folder: the SORVANE_BACKUP environment variable when set, else
// <folder of the engine module>\backup.
std::wstring BackupFolder();

CleanOutcome CleanWithBackup(const Footprint& plugin, const std::wstring& backupFolder);

struct BackupInfo {
  std::wstring id;
  std::wstring time;      // local time, "YYYY-MM-DD HH:MM:SS"
  std::wstring title;
  std::wstring typeName;
  bool restored = false;  // everything of it is back in place already
  std::wstring problem;   // non-empty: the backup is damaged, partial or foreign, and why
};

std::vector<BackupInfo> ListBackups(const std::wstring& backupFolder);

enum class RestoreResult { Restored, AlreadyInPlace, Damaged, Failed, NotFound };
RestoreResult RestoreBackup(const std::wstring& backupFolder, const std::wstring& id, std::wstring* message);

}  // namespace sorvane::machine
