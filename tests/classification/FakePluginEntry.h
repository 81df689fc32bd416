#pragma once
// An in-process engine entry for tests: properties and string lists set by the test, calls
// counted. Reference counting is not modelled (tests own the objects).
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "contracts/Sorvane.h"

class FakePluginEntry : public IAntiPluginEntry {
 public:
  std::map<std::wstring, std::wstring> properties;
  // Lists by name; each string is stored with its terminator when handed out.
  std::map<std::string, std::vector<std::wstring>> lists;
  // The raw buffer handed out for a list instead of the strings above, when set.
  std::map<std::string, std::wstring> rawLists;
  std::map<std::string, int> rawCounts;
  bool failSizeQuery = false;
  bool failFillQuery = false;
  bool trusted = false;
  unsigned flags = 0;
  int propertyReads = 0;
  int lastDecision = 0;
  int trustCalls = 0;
  // Busy-waits this long in each property read (a slow engine).
  int propertyDelayMicroseconds = 0;

  FakePluginEntry& Set(const std::wstring& name, const std::wstring& value) {
    properties[name] = value;
    return *this;
  }

  int CONTRACT_CALL Release() override { return 1; }
  int CONTRACT_CALL Reserved1() override { return 0; }
  int CONTRACT_CALL GetProperty(const wchar_t* name, wchar_t* buffer, int capacity) override {
    ++propertyReads;
    if (propertyDelayMicroseconds > 0) Delay();
    auto it = properties.find(name);
    if (it == properties.end() || !buffer || capacity <= 0) return 0;
    if (static_cast<int>(it->second.size()) >= capacity) return 0;
    std::copy(it->second.begin(), it->second.end(), buffer);
    buffer[it->second.size()] = L'\0';
    return 1;
  }
  unsigned CONTRACT_CALL Flags() override { return flags; }
  int CONTRACT_CALL Clean(int) override { return 1; }
  int CONTRACT_CALL Trust() override {
    ++trustCalls;
    trusted = true;
    return 1;
  }
  int CONTRACT_CALL IsTrusted() override { return trusted ? 1 : 0; }
  int CONTRACT_CALL Reserved7() override { return 0; }
  int CONTRACT_CALL Reserved8() override { return 0; }
  int CONTRACT_CALL Reserved9() override { return 0; }
  int CONTRACT_CALL GetStrings(const char* name, wchar_t* buffer, int* length, int* count) override {
    std::wstring packed;
    int n = 0;
    if (auto raw = rawLists.find(name); raw != rawLists.end()) {
      packed = raw->second;
      n = rawCounts[name];
    } else if (auto it = lists.find(name); it != lists.end()) {
      for (const std::wstring& s : it->second) {
        packed += s;
        packed += L'\0';
      }
      n = static_cast<int>(it->second.size());
    }
    if (!buffer) {
      if (failSizeQuery) return 0;
      *length = static_cast<int>(packed.size());
      *count = n;
      return 1;
    }
    if (failFillQuery || *length < static_cast<int>(packed.size())) return 0;
    std::copy(packed.begin(), packed.end(), buffer);
    *length = static_cast<int>(packed.size());
    *count = n;
    return 1;
  }
  int CONTRACT_CALL SetDecision(int decision) override {
    lastDecision = decision;
    return 1;
  }

 private:
  void Delay() const {
    LARGE_INTEGER f, start, now;
    ::QueryPerformanceFrequency(&f);
    ::QueryPerformanceCounter(&start);
    const LONGLONG ticks = f.QuadPart * propertyDelayMicroseconds / 1000000;
    do {
      ::QueryPerformanceCounter(&now);
    } while (now.QuadPart - start.QuadPart < ticks);
  }
};
