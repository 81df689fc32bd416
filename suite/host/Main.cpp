// Tessaly.exe: the suite's host program. It loads the page module by its four exports, shows the
// page in its main window, and runs the message loop that gives the page first look at every
// message and the idle time when the queue is empty. Started with "/FunName=Mendra" it is the
// suite's rescue tool instead, without a page.
#include <windows.h>
#include <commctrl.h>

#include "suite/host/HostLog.h"
#include "suite/host/HostTexts.h"
#include "suite/host/Language.h"
#include "suite/host/MainWindow.h"
#include "suite/host/Options.h"
#include "suite/host/PageModule.h"
#include "suite/host/RescueWindow.h"

namespace {

int RunMessageLoop(const PageModule* module) {
  MSG message{};
  for (;;) {
    if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (module) module->Idle();
      WaitMessage();
      continue;
    }
    if (message.message == WM_QUIT) return static_cast<int>(message.wParam);
    if (module && module->Filter(&message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

int RunRescue(HINSTANCE instance, const HostOptions& options, int showCommand) {
  SetTextLanguage(ResourceLanguage(ReadLanguage(LanguageFileFor(options.modulePath))));
  RescueWindow window;
  if (!window.Create(instance, showCommand)) return 1;
  return RunMessageLoop(nullptr);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
  HostOptions options = ParseOptions(GetCommandLineW());
  HostLog::Open(options.logPath);
  int result = 0;
  if (options.rescue) {
    result = RunRescue(instance, options, showCommand);
  } else {
    // Declared before the window, so that the page module outlives the page it hosts.
    PageModule module;
    MainWindow window(options, module);
    if (!window.Create(instance)) return 1;
    window.Open(showCommand);
    result = RunMessageLoop(&module);
  }
  HostLog::Write(L"Exit");
  return result;
}
