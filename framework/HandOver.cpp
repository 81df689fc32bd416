#include "framework/HandOver.h"

namespace fw {

HandOver::HandOver()
    : turnEnded_(::CreateEventW(nullptr, TRUE, TRUE, nullptr)),
      holdEnded_(::CreateEventW(nullptr, TRUE, TRUE, nullptr)) {}

void HandOver::Attach(HWND window, UINT message, UINT_PTR turnTimer) {
  message_ = message;
  turnTimer_ = turnTimer;
  lastLook_ = ::GetTickCount();
  window_ = window;
}

void HandOver::Detach() {
  HWND window = window_.exchange(nullptr);
  if (window && turn_) ::KillTimer(window, turnTimer_);
  EndTurn();
  Release();
}

void HandOver::Hold() {
  // Reset before the flag is seen, so that a worker that sees it waits.
  ::ResetEvent(holdEnded_.get());
  held_ = true;
}

void HandOver::Release() {
  held_ = false;
  ::SetEvent(holdEnded_.get());
}

bool HandOver::Run(const std::function<void()>& task) {
  if (held_) ::WaitForSingleObject(holdEnded_.get(), INFINITE);
  if (turn_) ::WaitForSingleObject(turnEnded_.get(), INFINITE);
  HWND window = window_;
  if (!window || !::IsWindow(window)) return false;
  // The task says itself that it ran: a dialog's nonzero answer costs a window-server round trip
  // under Wine, on every find.
  bool ran = false;
  const std::function<void()> marked = [&] {
    ran = true;
    task();
  };
  ::SendMessageW(window, message_, 0, reinterpret_cast<LPARAM>(&marked));
  return ran;
}

void HandOver::RunTask(LPARAM task) {
  (*reinterpret_cast<const std::function<void()>*>(task))();
  const DWORD now = ::GetTickCount();
  if (now - lastLook_ < kLookMilliseconds) return;
  lastLook_ = now;
  LookAtQueue();
}

// One window-server round trip every few milliseconds; a turn only when someone is waiting for it.
void HandOver::LookAtQueue() {
  HWND window = window_;
  if (!window || turn_) return;
  const DWORD queued = LOWORD(::GetQueueStatus(QS_INPUT | QS_POSTMESSAGE | QS_HOTKEY | QS_PAINT));
  if (queued & QS_PAINT) ::RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  if (!(queued & (QS_INPUT | QS_POSTMESSAGE | QS_HOTKEY))) return;
  // Set before the worker's send returns, so that its next run waits.
  ::ResetEvent(turnEnded_.get());
  turn_ = true;
  if (!::SetTimer(window, turnTimer_, USER_TIMER_MINIMUM, nullptr)) EndTurn();
}

bool HandOver::OnTimer(UINT_PTR id) {
  if (id != turnTimer_) return false;
  if (HWND window = window_) ::KillTimer(window, turnTimer_);
  EndTurn();
  return true;
}

void HandOver::EndTurn() {
  turn_ = false;
  ::SetEvent(turnEnded_.get());
}

}  // namespace fw
