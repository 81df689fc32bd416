#pragma once
// The host's side of the page contract: the page subscribes handlers to named host commands.
#include <string>
#include <vector>

#include "contracts/PageEntry.h"

class PageHost final : public IPageHost {
 public:
  int CONTRACT_CALL Subscribe(const wchar_t* name, ICmdHandler* handler) override;
  int CONTRACT_CALL Unsubscribe(const wchar_t* name, ICmdHandler* handler) override;

  // Delivers a command to every handler subscribed to that name; returns how many there were.
  int Dispatch(const wchar_t* name);
  size_t subscriptionCount() const { return subscriptions_.size(); }

 private:
  struct Subscription {
    std::wstring name;
    ICmdHandler* handler;
  };
  std::vector<Subscription> subscriptions_;
};
