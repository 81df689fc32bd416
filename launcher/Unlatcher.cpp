// Unlatcher: records the path of a locked file in C:\xx.ini and starts the companion script that
// unlocks it. One window, one thread.
#include <windows.h>

#include "launcher/MainWindow.h"
#include "launcher/Owners.h"

namespace {

int RunMessageLoop(HWND window) {
  MSG msg;
  BOOL got;
  while ((got = ::GetMessageW(&msg, nullptr, 0, 0)) != 0) {
    if (got == -1) return 1;
    // Tab moves between the edit box and the buttons as in a dialog. Wide throughout, so that typed
    // characters reach the edit box as Unicode and not through the system code page.
    if (::IsDialogMessageW(window, &msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  unlatcher::OleSession ole;
  if (!ole) return 1;
  unlatcher::MainWindow window;
  if (!window.Create(instance, show)) return 1;
  return RunMessageLoop(window.hwnd());
}
