#include "framework/Thread.h"

namespace fw {

void PumpingWait(HANDLE handle) {
  for (;;) {
    DWORD r = ::MsgWaitForMultipleObjects(1, &handle, FALSE, INFINITE, QS_ALLINPUT);
    if (r != WAIT_OBJECT_0 + 1) return;  // signalled, timed out or failed
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        // Keep the quit request for the caller's own loop.
        ::PostQuitMessage(static_cast<int>(msg.wParam));
        break;
      }
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    if (::WaitForSingleObject(handle, 0) == WAIT_OBJECT_0) return;
  }
}

WorkerThread::~WorkerThread() = default;

bool WorkerThread::Start(std::function<void()> work, int priority) {
  if (IsRunning()) return false;
  work_ = std::move(work);
  DWORD id = 0;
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
