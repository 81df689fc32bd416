#pragma once
// Worker threads and the wait that keeps a window thread responsive while a worker finishes.
#include <windows.h>

#include <functional>

#include "framework/Handles.h"

namespace fw {

// Waits for `handle` while dispatching every message that arrives for this thread, so that a
// worker's blocking SendMessage to one of this thread's windows is served and neither side waits
// for the other forever. Ends when the handle is signalled, the wait fails or `timeout` ms have
// passed; true when the handle was signalled. A WM_QUIT met on the way is kept for the caller's own
// loop: from then on only sent messages are served, and the quit is posted again at the end.
bool PumpingWait(HANDLE handle, DWORD timeout = INFINITE);

// A thread object: runs a callable on a new thread (default stack, running at once). The handle
// stays valid until the object is destroyed, so it can be waited on after the thread ended. The
// destructor never terminates the thread; owners wait (Join or PumpingWait) before letting go.
class WorkerThread {
 public:
  WorkerThread() = default;
  ~WorkerThread();
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  // false when the thread could not be created.
  bool Start(std::function<void()> work, int priority = THREAD_PRIORITY_NORMAL);
  HANDLE Handle() const { return handle_.get(); }
  bool IsRunning() const;
  // Plain wait (no message dispatch); for threads that never send to this thread's windows.
  void Join() const;

 private:
  static DWORD WINAPI Entry(void* self);
  std::function<void()> work_;
  fw::Handle handle_;
};

}  // namespace fw
