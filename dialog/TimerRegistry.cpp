/*
 * Routes Win32 thread timers, which belong to no window, to client objects by looking up the timer
 * id in a shared map. A client's constructor makes sure the map exists before Start can write to
 * it, and its destructor stops its timer before the map may go. The delayed repaint builds on
 * this: a tick that comes before the due time waits again for the rest.
 */
#include "dialog/TimerRegistry.h"

#include <map>

namespace page {
namespace {

// The module-wide map from timer id to client, created with the first client and destroyed with
// the last one. UI thread only.
struct TimerRegistry {
  std::map<UINT_PTR, FCTimerNotify*> clients;
};
TimerRegistry* g_registry = nullptr;
int g_clients = 0;

void CALLBACK TimerProc(HWND, UINT, UINT_PTR id, DWORD) {
  if (!g_registry) return;
  auto it = g_registry->clients.find(id);
  if (it != g_registry->clients.end()) it->second->OnTimer();
}

}  // namespace

FCTimerNotify::FCTimerNotify() {
  if (g_clients++ == 0) g_registry = new TimerRegistry;
}

FCTimerNotify::~FCTimerNotify() {
  Stop();
  if (--g_clients == 0) {
    delete g_registry;
    g_registry = nullptr;
  }
}

void FCTimerNotify::Start(UINT milliseconds) {
  Stop();
  // Without a window the system ignores the id passed in and returns a new one, which becomes the
  // map key.
  timerId_ = ::SetTimer(nullptr, 0, milliseconds, &TimerProc);
  if (timerId_) g_registry->clients[timerId_] = this;
}

void FCTimerNotify::Stop() {
  if (!timerId_) return;
  g_registry->clients.erase(timerId_);
  ::KillTimer(nullptr, timerId_);
  timerId_ = 0;
}

int TimerClientCount() { return g_clients; }
int RegisteredTimerCount() { return g_registry ? static_cast<int>(g_registry->clients.size()) : 0; }

CDelayUpdate::CDelayUpdate(HWND target) : target_(target), due_(::GetTickCount64() + kDelayMilliseconds) {
  Start(kDelayMilliseconds);
}

void CDelayUpdate::Postpone() {
  due_ = ::GetTickCount64() + kDelayMilliseconds;
  if (!TimerId()) Start(kDelayMilliseconds);
}

void CDelayUpdate::OnTimer() {
  const ULONGLONG now = ::GetTickCount64();
  if (now < due_) {
    // Postponed 200 ms into its wait, the tick at 500 ms finds 700 due and starts again for 200.
    Start(static_cast<UINT>(due_ - now));
    return;
  }
  Stop();
  if (::IsWindow(target_)) ::InvalidateRect(target_, nullptr, TRUE);
}

}  // namespace page
