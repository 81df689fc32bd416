// Tessaly.exe: the suite's host program. It loads the page module by its four exports, shows the
// page in its main window, and runs the message loop that gives the page first look at every
// message and the idle time when the queue is empty.
#include <windows.h>
#include <commctrl.h>

#include "suite/host/HostLog.h"
#include "suite/host/MainWindow.h"
#include "suite/host/Options.h"
#include "suite/host/PageModule.h"

namespace {

int RunMessageLoop(const PageModule& module) {
  MSG message{};
  for (;;) {
    if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      module.Idle();
      WaitMessage();
      continue;
    }
    if (message.message == WM_QUIT) return static_cast<int>(message.wParam);
    if (module.Filter(&message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  HostOptions options = ParseOptions(GetCommandLineW());
  HostLog::Open(options.logPath);
  // Declared before the window, so that the page module outlives the page it hosts.
  PageModule module;
  MainWindow window(options, module);
  if (!window.Create(instance)) return 1;
  window.Open(showCommand);
  int result = RunMessageLoop(module);
  HostLog::Write(L"Exit");
  return result;
}
