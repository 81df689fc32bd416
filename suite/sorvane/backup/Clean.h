#pragma once
// The clean with its file removal as a step of its own, so that a test can make that step fail
// half-way and see the roll-back.
#include <functional>
#include <string>

#include "suite/sorvane/backup/Files.h"
#include "suite/sorvane/machine/Backup.h"

namespace sorvane::machine {

struct RemovalSteps {
  std::function<DWORD(const std::wstring& path, bool x64)> removeFile = RemoveFile;
};

CleanOutcome CleanWithBackup(const Footprint& plugin, const std::wstring& backupFolder, const RemovalSteps& steps);

}  // namespace sorvane::machine
