#pragma once
// The product history manager: named usage counters that accumulate across runs. Counters are kept
// in memory until Commit writes them to "history.ini" in the state folder ([Counters] name=value);
// a counter starts from the value committed earlier.
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "contracts/OrvCommon.h"

namespace orv {

class HistoryCounter final : public IHistoryCounter {
 public:
  HistoryCounter(std::wstring name, long long value) : name_(std::move(name)), value_(value) {}
  int CONTRACT_CALL Reserved0() override { return 0; }
  int CONTRACT_CALL Reserved1() override { return 0; }
  int CONTRACT_CALL Reserved2() override { return 0; }
  int CONTRACT_CALL Add(int number) override;

  const std::wstring& name() const { return name_; }
  long long value() const;

 private:
  std::wstring name_;
  mutable std::mutex mutex_;
  long long value_;
};

class HistoryManager final : public IHistoryManager {
 public:
  int CONTRACT_CALL Reserved0() override { return 0; }
  int CONTRACT_CALL Commit(int zero) override;
  int CONTRACT_CALL Reserved2() override { return 0; }
  int CONTRACT_CALL Reserved3() override { return 0; }
  IHistoryCounter* CONTRACT_CALL GetCounter(const wchar_t* name, int create) override;

 private:
  std::mutex mutex_;
  // Keyed by the lower-cased name: the file's keys do not tell case apart either.
  std::map<std::wstring, std::unique_ptr<HistoryCounter>> counters_;
};

}  // namespace orv
