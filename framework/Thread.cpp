/*
 * Waits for a handle while still serving the thread's messages, and runs a callable on a thread of
 * its own. The new thread gets the address of its WorkerThread, so that object must stay in place
 * until the callable has returned.
 */
#include "framework/Thread.h"

namespace fw {

bool PumpingWait(HANDLE handle, DWORD timeout) {
  const DWORD start = ::GetTickCount();
  bool quit = false;
  WPARAM quitCode = 0;
  bool signalled = false;
  for (;;) {
    DWORD left = INFINITE;
    if (timeout != INFINITE) {
      // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
      // ms.
      const DWORD spent = ::GetTickCount() - start;
      if (spent >= timeout) break;
      left = timeout - spent;
    }
    const DWORD r = ::MsgWaitForMultipleObjects(1, &handle, FALSE, left, quit ? QS_SENDMESSAGE : QS_ALLINPUT);
    if (r == WAIT_OBJECT_0) {
      signalled = true;
      break;
    }
    if (r != WAIT_OBJECT_0 + 1) break;  // timed out or failed
    MSG msg;
    if (quit) {
      // Serves the sent messages without taking anything from the queue.
      ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
      continue;
    }
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        quit = true;
        quitCode = msg.wParam;
        break;
      }
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
  if (quit) ::PostQuitMessage(static_cast<int>(quitCode));
  return signalled;
}

WorkerThread::~WorkerThread() = default;

bool WorkerThread::Start(std::function<void()> work, int priority) {
  // A running thread is still executing work_, so it must not be replaced before that thread has
  // ended.
  if (IsRunning()) return false;
  work_ = std::move(work);
  DWORD id = 0;
  // Starts suspended so that handle_ and the priority are set before the work begins.
  HANDLE h = ::CreateThread(nullptr, 0, &WorkerThread::Entry, this, CREATE_SUSPENDED, &id);
  if (!h) return false;
  handle_.reset(h);
  ::SetThreadPriority(h, priority);
  ::ResumeThread(h);
  return true;
}

bool WorkerThread::IsRunning() const {
  return handle_ && ::WaitForSingleObject(handle_.get(), 0) == WAIT_TIMEOUT;
}

void WorkerThread::Join() const {
  if (handle_) ::WaitForSingleObject(handle_.get(), INFINITE);
}

DWORD WINAPI WorkerThread::Entry(void* self) {
  static_cast<WorkerThread*>(self)->work_();
  return 0;
}

}  // namespace fw
