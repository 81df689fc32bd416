// Used only while the engine is built without its backup library: nothing is removed without a
// backup, so without one nothing is removed at all.
#include "suite/sorvane/machine/Backup.h"

namespace sorvane::machine {

std::wstring BackupFolder() { return {}; }

CleanOutcome CleanWithBackup(const Footprint&, const std::wstring&) {
  CleanOutcome outcome;
  outcome.error = L"this engine was built without backups, so it removes nothing";
  return outcome;
}

}  // namespace sorvane::machine
