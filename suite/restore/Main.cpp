// Restore.exe: the stand-in suite's restore program for cleaned plug-ins. With arguments it works on
// the command line (Console.h); without, it shows the restore window.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <vector>

#include "suite/restore/Console.h"
#include "suite/restore/RestoreWindow.h"
#include "suite/sorvane/machine/Backup.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
  std::vector<std::wstring> args;
  int count = 0;
  if (LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count)) {
    for (int i = 1; i < count; ++i) args.push_back(argv[i]);
    LocalFree(argv);
  }
  // The program sits beside the engine, so the engine's backup folder is its own folder's as well.
  std::wstring folder = sorvane::machine::BackupFolder();
  if (!args.empty()) return RunConsole(folder, args);
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  RestoreWindow window(folder);
  return window.Run(instance) < 0 ? 1 : 0;
}
