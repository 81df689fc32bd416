#pragma once
// What a process holds: kernel handles, GDI objects, user objects and threads.
#include <windows.h>

#include <string>

namespace reliability {

struct ProcessCounts {
  long handles = 0, gdi = 0, user = 0, threads = 0;
};

// The counts of this process. Where the system's own counters answer 0 (Wine's GetProcessHandleCount
// and GetGuiResources do, and no real process has no handle or GDI object), the live objects are
// found by looking each possible handle value up instead; the user objects are then the windows and
// menus.
ProcessCounts CountThisProcess();

// The threads of this process alone (quick).
long CountThreads();
// GDI objects by kind (OBJ_PEN ... OBJ_COLORSPACE), for saying what grew.
std::string GdiKinds();

// True when none of `now` is above `before`.
bool NoneAbove(const ProcessCounts& now, const ProcessCounts& before);

}  // namespace reliability
