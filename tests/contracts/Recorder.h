#pragma once
// A test implementation of a contract records each call (operation name and 32-bit arguments) and
// answers a value that identifies the call, so that a raw call by slot shows which operation ran and
// with what.
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "tests/contracts/RawCall.h"

namespace recorder {

struct Call {
  std::string name;
  std::vector<std::uint32_t> args;
};

inline std::vector<Call>& Calls() {
  static std::vector<Call> calls;
  return calls;
}

constexpr std::uint32_t kAnswer = 0x5A000001u;

template <typename... A>
std::uint32_t Note(const char* name, A... args) {
  Calls().push_back({name, {rawcall::Word(args)...}});
  return kAnswer;
}

template <typename R>
R As(std::uint32_t v) {
  if constexpr (std::is_pointer_v<R>)
    return reinterpret_cast<R>(static_cast<std::uintptr_t>(v));
  else
    return static_cast<R>(v);
}

}  // namespace recorder

#define REC(R, name, ...) return recorder::As<R>(recorder::Note(name, ##__VA_ARGS__))
#define REC_VOID(name, ...) recorder::Note(name, ##__VA_ARGS__)
#define RESERVED_IMPL(n) \
  int CONTRACT_CALL Reserved##n() override { REC(int, "Reserved" #n); }
