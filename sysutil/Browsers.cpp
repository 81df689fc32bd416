#include "sysutil/Browsers.h"

#include <windows.h>

#include "framework/Handles.h"

namespace sysutil {

namespace {
const wchar_t kBrowserFrameClass[] = L"IEFrame";
// Enough passes to end every browser process a user plausibly has open; each pass ends the one
// whose frame comes first.
const int kClosePasses = 300;
}  // namespace

bool IsBrowserOpen() { return ::FindWindowW(kBrowserFrameClass, nullptr) != nullptr; }

void CloseBrowsers() {
  for (int pass = 0; pass < kClosePasses; ++pass) {
    HWND frame = ::FindWindowW(kBrowserFrameClass, nullptr);
    if (!frame) continue;
    DWORD processId = 0;
    ::GetWindowThreadProcessId(frame, &processId);
    if (processId == 0 || processId == ::GetCurrentProcessId()) continue;
    fw::Handle process(::OpenProcess(PROCESS_ALL_ACCESS, FALSE, processId));
    if (process) ::TerminateProcess(process.get(), 1);
  }
}

}  // namespace sysutil
