#pragma once
// The command-line forms of the restore program:
//   Restore.exe list     one line per backup: id, time, type, title, state
//   Restore.exe <id>     restores that backup
//   Restore.exe --all    restores every backup that is not back in place yet
// Lines are UTF-8 on standard output; the exit code is 0 when all went well (a backup already in
// place counts as well), 2 for a damaged backup, 3 for an unknown one, 1 for any other failure.
#include <string>
#include <vector>

int RunConsole(const std::wstring& backupFolder, const std::vector<std::wstring>& args);
