/*
 * Ties the application object to its module's state and runs its start-up once, on demand.
 */
#include "framework/App.h"

#include "framework/ModuleState.h"
#include "framework/Window.h"

namespace fw {

CWinApp::CWinApp() { ThisModuleState().app = this; }

CWinApp::~CWinApp() {
  if (ThisModuleState().app == this) ThisModuleState().app = nullptr;
}

bool CWinApp::EnsureInitialised() {
  if (!initialised_) {
    // Set before the call, so a nested call from InitInstance does not start it again; it gets
    // false, the initial result.
    initialised_ = true;
    initResult_ = InitInstance();
  }
  return initResult_;
}

bool CWinApp::InitInstance() { return true; }
int CWinApp::ExitInstance() { return 0; }

bool CWinApp::PreTranslateMessage(MSG* message) {
  for (HWND w = message->hwnd; w; w = ::GetParent(w)) {
    if (CWnd* object = CWnd::FromHandle(w))
      if (object->PreTranslateMessage(message)) return true;
  }
  return false;
}

bool CWinApp::OnIdle(LONG) { return false; }

CWinApp* App() { return CurrentModuleState().app; }

}  // namespace fw
