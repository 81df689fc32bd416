#pragma once
// A small ActiveX host window ("AtlAxWin90"): it creates a control by its ProgID, activates it in
// place over its client area with a container object of its own (client site, in-place site and
// frame, host-UI handler), and hands the control's host-UI questions to an external handler when one
// is installed. Destroying the window closes and releases the control.
#include <windows.h>
#include <unknwn.h>

#include "dialogs/DocHostUIHandlerDispatch.h"

namespace dialogs {

inline constexpr wchar_t kBrowserHostClass[] = L"AtlAxWin90";

// Registers the host window class for `instance` (once per process; later calls only report
// success). The application object calls it at instance initialisation.
bool RegisterBrowserHostClass(HINSTANCE instance);
// The instance the class was registered with; null before registration.
HINSTANCE BrowserHostInstance();

// Creates a host window; null when the class is not registered or creation fails.
HWND CreateBrowserHostWindow(HWND parent, const RECT& rect, DWORD style, DWORD exStyle = 0);

// Creates the control named by `progId`, activates it in place and gives back one reference to it.
// A host holds one control; asking again replaces the first.
HRESULT AxCreateControl(HWND host, const wchar_t* progId, IUnknown** control);
// Installs (or, with null, removes) the handler the container asks before its own defaults.
HRESULT AxSetExternalUIHandler(HWND host, IDocHostUIHandlerDispatch* handler);
// The host's container object (borrowed), or null for a window that is not a host window.
IUnknown* AxHostContainer(HWND host);

}  // namespace dialogs
