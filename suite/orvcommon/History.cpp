/*
 * Keeps named counters in memory and carries their totals to and from an ini file. GetCounter
 * hands out one object per name, starting from the committed total; Add changes memory only, and
 * Commit writes the totals held at that moment. The manager's lock guards the map and each
 * counter's lock its value, taken in that order.
 */
#include "suite/orvcommon/History.h"

#include <cwctype>

#include "suite/orvcommon/Settings.h"

namespace orv {
namespace {

std::wstring HistoryFile() { return StateFolder() + L"\\history.ini"; }

bool ReadCommitted(const std::wstring& name, long long* value) {
  std::wstring file = HistoryFile();
  if (!FileExists(file)) return false;
  wchar_t text[32] = {};
  GetPrivateProfileStringW(L"Counters", name.c_str(), L"", text, 32, file.c_str());
  if (!text[0]) return false;
  *value = _wtoi64(text);
  return true;
}

std::wstring Lower(std::wstring s) {
  for (auto& c : s) c = static_cast<wchar_t>(std::towlower(c));
  return s;
}

}  // namespace

int HistoryCounter::Add(int number) {
  std::lock_guard lock(mutex_);
  value_ += number;
  return 1;
}

long long HistoryCounter::value() const {
  std::lock_guard lock(mutex_);
  return value_;
}

IHistoryCounter* HistoryManager::GetCounter(const wchar_t* name, int create) {
  if (!name || !*name) return nullptr;
  std::lock_guard lock(mutex_);
  std::wstring key = Lower(name);
  auto found = counters_.find(key);
  if (found != counters_.end()) return found->second.get();
  long long value = 0;
  // A name found neither in memory nor in the file gives null when create is 0, else a counter
  // starting at 0.
  if (!ReadCommitted(name, &value) && !create) return nullptr;
  auto counter = std::make_unique<HistoryCounter>(name, value);
  // The map keeps ownership; the bare pointer stays valid until the manager is deleted, since
  // entries are not removed.
  IHistoryCounter* result = counter.get();
  counters_.emplace(key, std::move(counter));
  return result;
}

int HistoryManager::Commit(int) {
  std::lock_guard lock(mutex_);
  std::wstring file = HistoryFile();
  bool ok = true;
  for (const auto& [key, counter] : counters_) {
    std::wstring value = std::to_wstring(counter->value());
    // The write stands before "&& ok" so that one failure does not skip the counters after it.
    ok = WritePrivateProfileStringW(L"Counters", counter->name().c_str(), value.c_str(), file.c_str()) && ok;
  }
  return ok ? 1 : 0;
}

}  // namespace orv
