#pragma once
// Thread timers without a window, dispatched to their client objects, and the page's one-shot
// delayed repaint built on them.
#include <windows.h>

namespace page {

// A timer client. Start creates a thread timer whose tick reaches OnTimer; the registry maps timer
// ids to clients and lives while any client does.
class FCTimerNotify {
 public:
  FCTimerNotify();
  virtual ~FCTimerNotify();
  FCTimerNotify(const FCTimerNotify&) = delete;
  FCTimerNotify& operator=(const FCTimerNotify&) = delete;

  virtual void OnTimer() = 0;
  void Start(UINT milliseconds);
  void Stop();
  UINT_PTR TimerId() const { return timerId_; }

 private:
  UINT_PTR timerId_ = 0;
};

// Number of timer clients alive and of registered timers (for tests).
int TimerClientCount();
int RegisteredTimerCount();

// Repaints the target window once, 500 ms after construction or after the last Postpone.
class CDelayUpdate : public FCTimerNotify {
 public:
  explicit CDelayUpdate(HWND target);
  // As if replaced by a new one. While its timer runs only the due time moves (a scan postpones
  // the repaint at every find, and each timer call is a window-server round trip under Wine): the
  // tick starts the timer again for the rest of the time.
  void Postpone();
  void OnTimer() override;

 private:
  static constexpr UINT kDelayMilliseconds = 500;
  HWND target_;
  ULONGLONG due_;
};

}  // namespace page
