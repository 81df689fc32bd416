#include "page/BrambixApp.h"

#include <commctrl.h>
#include <ole2.h>

#include "dialogs/AxHostWindow.h"
#include "framework/Handles.h"
#include "framework/ModuleState.h"

namespace page {
namespace {

CBrambixApp g_app;

// Loaded once for the rich-edit control and kept for the life of the process.
HMODULE g_richEdit = nullptr;

}  // namespace

CBrambixApp& TheApp() { return g_app; }

// Runs on first use from an export, not under the loader lock: it loads libraries and registers
// window classes.
bool CBrambixApp::InitInstance() {
  if (!fw::CWinApp::InitInstance()) return false;
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS |
                                                      ICC_TREEVIEW_CLASSES | ICC_BAR_CLASSES |
                                                      ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controls);
  // The embedded web-browser host of the vote dialog needs OLE on this thread.
  ::OleInitialize(nullptr);
  dialogs::RegisterBrowserHostClass(fw::ThisModuleInstance());
  if (!g_richEdit) g_richEdit = ::LoadLibraryW(L"riched20.dll");
  return true;
}

int CBrambixApp::ExitInstance() { return fw::CWinApp::ExitInstance(); }

}  // namespace page
