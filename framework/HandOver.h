#pragma once
// The blocking hand-over of a worker's callback to the thread of a window.
//
// Under Wine a thread that takes its messages (GetMessage, PeekMessage) serves every sent message
// first and asks for the next one before it looks at posted messages, input, paints and timers. A
// worker that sends again as soon as its last send returns therefore keeps the window's thread
// inside one PeekMessage call for as long as it has work: a click, a posted message or a paint
// waits until the worker stops. So the window's side looks at its queue every few milliseconds
// while tasks come in: paints of the window are done there and then, and for input or posted
// messages the worker is held before its next send until the thread has been through its queue.
// The end of that turn is a timer of the window, because a timer message is the last kind a
// thread takes: when it comes, everything queued before it has been handled.
#include <windows.h>

#include <atomic>
#include <functional>

#include "framework/Handles.h"

namespace fw {

class HandOver {
 public:
  HandOver();
  HandOver(const HandOver&) = delete;
  HandOver& operator=(const HandOver&) = delete;

  // The window whose thread runs the tasks, the private message that carries them and an id for a
  // timer of that window.
  void Attach(HWND window, UINT message, UINT_PTR turnTimer);
  // The window is going: a worker held for a turn goes on, and later runs do nothing.
  void Detach();

  // Worker side: runs `task` on the window's thread and returns when it is done; false when the
  // window is gone and the task did not run.
  bool Run(const std::function<void()>& task);

  // Window side: the worker's next run waits until Release (or Detach), for work of the window's
  // own thread that takes several turns of its queue and must come before the worker's tasks.
  void Hold();
  void Release();

  // Window side, from the window procedure: the carrying message's lParam, and the turn timer.
  void RunTask(LPARAM task);
  bool OnTimer(UINT_PTR id);

  // How long tasks may come one after the other before the window's thread looks at its queue.
  static constexpr DWORD kLookMilliseconds = 10;

 private:
  void LookAtQueue();
  void EndTurn();

  std::atomic<HWND> window_{nullptr};
  UINT message_ = 0;
  UINT_PTR turnTimer_ = 0;
  DWORD lastLook_ = 0;
  std::atomic<bool> turn_{false};
  fw::Handle turnEnded_;
  std::atomic<bool> held_{false};
  fw::Handle holdEnded_;
};

}  // namespace fw
