#pragma once
// Starting, watching and ending the helper programs of the sysutil tests, and reading the marker
// files they write beside themselves.
#include <windows.h>

#include <map>
#include <optional>
#include <string>
#include <deque>
#include <functional>
#include <vector>

#include "framework/Handles.h"

namespace testproc {

// Bounds of every wait in these tests: they only end a hang, so they hold on a machine many times
// slower than usual or with every core busy.
const DWORD kStartTimeoutMs = 60000;
const DWORD kEndTimeoutMs = 30000;

struct Child {
  fw::Handle process;
  DWORD id = 0;
};

// Folder of the running test program (the helpers live in folders below it).
std::wstring TestDirectory();

// Starts a program; the child's id is 0 when it could not be started.
Child Start(const std::wstring& program, const std::wstring& arguments = L"");
// Takes a process that something else started (by its id) so that the test can end it.
Child Adopt(DWORD processId);

// A top-level window of the class owned by the process, once it exists; null after the timeout.
HWND WaitForWindow(const wchar_t* className, DWORD processId, DWORD timeoutMs = kStartTimeoutMs);
bool HasEnded(const Child& child, DWORD timeoutMs = kEndTimeoutMs);
// Waits until no process runs the program at `image` (a full path); false after the timeout. A
// program that was started and not yet seen has by then done all it was going to do.
bool NoneRuns(const std::wstring& image, DWORD timeoutMs = kEndTimeoutMs);
DWORD ExitCodeOf(const Child& child);
// Ends every child still running and waits for it.
void EndAll(std::deque<Child>& children);

using Marker = std::map<std::string, std::string>;
// Marker files "<base>.<pid>.txt" in a folder.
std::vector<std::wstring> MarkerFiles(const std::wstring& folder, const std::wstring& base);
void RemoveMarkers(const std::wstring& folder, const std::wstring& base);
Marker ReadMarker(const std::wstring& path);
// The first marker file of the folder, waited for; nothing after the timeout (0: one look).
std::optional<Marker> WaitForMarker(const std::wstring& folder, const std::wstring& base,
                                    DWORD timeoutMs = kStartTimeoutMs);
// The first marker file that `accept` takes, waited for.
std::optional<Marker> WaitForMarker(const std::wstring& folder, const std::wstring& base,
                                    const std::function<bool(const Marker&)>& accept,
                                    DWORD timeoutMs = kStartTimeoutMs);
// Ends every process that left a marker "pid=" in the folder and still runs from that folder,
// whoever started it, then removes the markers.
void EndMarkedProcesses(const std::wstring& folder, const std::wstring& base);

std::string ToUtf8(const std::wstring& text);
std::wstring FromUtf8(const std::string& text);

}  // namespace testproc
