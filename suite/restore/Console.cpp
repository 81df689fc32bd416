/*
 * Runs the restore program's command line and returns its exit code. RunConsole picks one form
 * from the single argument; both restoring forms go through RestoreOne, which prints the engine's
 * message and maps its result with ExitCode. Without a standard output the lines are dropped
 * silently, and the exit code is the only answer.
 */
#include "suite/restore/Console.h"

#include <windows.h>

#include "suite/common/StandIn.h"
#include "suite/sorvane/machine/Backup.h"

namespace {

using sorvane::machine::RestoreResult;

// A program of the window subsystem has standard output only when its starter handed one over (a
// pipe, a file, or the console of a shell that redirects it).
HANDLE Output() { return GetStdHandle(STD_OUTPUT_HANDLE); }

void PrintLine(const std::wstring& line) {
  HANDLE out = Output();
  if (out && out != INVALID_HANDLE_VALUE) standin::WriteAll(out, standin::ToUtf8(line) + "\r\n");
}

int ExitCode(RestoreResult result) {
  switch (result) {
    case RestoreResult::Restored:
    case RestoreResult::AlreadyInPlace:
      return 0;
    case RestoreResult::Damaged:
      return 2;
    case RestoreResult::NotFound:
      return 3;
    case RestoreResult::Failed:
      break;
  }
  return 1;
}

// A problem outranks the restored flag, so a backup that has both is listed as damaged.
std::wstring State(const sorvane::machine::BackupInfo& b) {
  if (!b.problem.empty()) return L"已损坏：" + b.problem;
  return b.restored ? L"已恢复" : L"可恢复";
}

int List(const std::wstring& folder) {
  for (const auto& b : sorvane::machine::ListBackups(folder))
    PrintLine(b.id + L"\t" + b.time + L"\t" + b.typeName + L"\t" + b.title + L"\t" + State(b));
  return 0;
}

int RestoreOne(const std::wstring& folder, const std::wstring& id) {
  std::wstring message;
  RestoreResult result = sorvane::machine::RestoreBackup(folder, id, &message);
  PrintLine(message);
  return ExitCode(result);
}

int RestoreAll(const std::wstring& folder) {
  int code = 0;
  for (const auto& b : sorvane::machine::ListBackups(folder)) {
    int one = RestoreOne(folder, b.id);
    // A failure does not stop the run, and the first nonzero code is kept: results 0, 3, 2 return
    // 3.
    if (one != 0 && code == 0) code = one;
  }
  return code;
}

}  // namespace

int RunConsole(const std::wstring& backupFolder, const std::vector<std::wstring>& args) {
  if (args.size() != 1) {
    PrintLine(L"用法：Restore.exe list | Restore.exe <备份编号> | Restore.exe --all");
    return 1;
  }
  if (args[0] == L"list") return List(backupFolder);
  if (args[0] == L"--all") return RestoreAll(backupFolder);
  // The two words above match exactly, case included; any other argument, such as "List", is
  // passed on as a backup id.
  return RestoreOne(backupFolder, args[0]);
}
