#include "suite/sorvane/machine/Backup.h"

#include "suite/common/StandIn.h"

namespace sorvane::machine {

std::wstring BackupFolder() {
  wchar_t value[MAX_PATH] = {};
  DWORD n = GetEnvironmentVariableW(L"SORVANE_BACKUP", value, MAX_PATH);
  if (n > 0 && n < MAX_PATH) return std::wstring(value, n);
  HMODULE self = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&BackupFolder), &self);
  std::wstring folder = standin::FolderOf(self);
  return folder.empty() ? std::wstring() : folder + L"\\backup";
}

CleanOutcome CleanWithBackup(const Footprint&, const std::wstring&) {
  CleanOutcome outcome;
  outcome.error = L"not available yet";
  return outcome;
}

std::vector<BackupInfo> ListBackups(const std::wstring&) { return {}; }

RestoreResult RestoreBackup(const std::wstring&, const std::wstring&, std::wstring* message) {
  if (message) *message = L"not available yet";
  return RestoreResult::Failed;
}

}  // namespace sorvane::machine
