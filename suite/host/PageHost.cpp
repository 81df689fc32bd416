/*
 * Keeps the list of name and handler pairs that the page registers, and calls the matching
 * handlers when the host dispatches a name. Names are compared exactly, case included.
 */
#include "suite/host/PageHost.h"

#include <algorithm>

#include "suite/host/HostLog.h"

int PageHost::Subscribe(const wchar_t* name, ICmdHandler* handler) {
  if (!name || !handler) return 0;
  HostLog::Write(std::wstring(L"Subscribe ") + name);
  // Duplicates are kept: a pair subscribed twice is called twice per Dispatch, while one
  // Unsubscribe removes both.
  subscriptions_.push_back({name, handler});
  return 1;
}

int PageHost::Unsubscribe(const wchar_t* name, ICmdHandler* handler) {
  if (!name) return 0;
  HostLog::Write(std::wstring(L"Unsubscribe ") + name);
  auto gone = std::remove_if(subscriptions_.begin(), subscriptions_.end(),
                             [&](const Subscription& s) { return s.name == name && s.handler == handler; });
  bool found = gone != subscriptions_.end();
  subscriptions_.erase(gone, subscriptions_.end());
  return found ? 1 : 0;
}

int PageHost::Dispatch(const wchar_t* name) {
  // A handler may unsubscribe while it is being called: walk a copy.
  std::vector<Subscription> now = subscriptions_;
  int delivered = 0;
  // Handlers subscribed during this walk are first called by the next Dispatch.
  for (const auto& s : now) {
    if (s.name != name) continue;
    s.handler->OnCommand(name, 0, 0);
    ++delivered;
  }
  return delivered;
}
