#pragma once
// The browser windows that a clean may need closed.

namespace sysutil {

// A top-level browser frame window ("IEFrame") exists.
bool IsBrowserOpen();

// Ends the processes that own browser frame windows (never this process).
void CloseBrowsers();

}  // namespace sysutil
