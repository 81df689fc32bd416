#pragma once
// Calling an object's operation by slot number, the way a module built by another compiler does:
// the object pointer and 32-bit arguments pushed on the stack, the callee popping them (__stdcall).
// The call reports how far the stack pointer moved from where the caller expected it, so a contract
// that declares the wrong number of arguments is caught rather than silently corrupting the stack.
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace rawcall {

struct Result {
  std::uint32_t value;  // EAX
  int stackError;       // bytes the callee popped too few (positive) or too many (negative); 0 balanced
};

// Calls `function` with the given 32-bit words as its stack arguments, first word pushed last.
Result CallWords(const void* function, const std::vector<std::uint32_t>& words);

template <typename T>
std::uint32_t Word(T value) {
  static_assert(sizeof(T) <= 4, "every contract argument is 32 bits wide");
  std::uint32_t w = 0;
  __builtin_memcpy(&w, &value, sizeof(T));
  return w;
}

// Slot `slot` of the object's first vtable, called with the object pointer first.
template <typename... A>
Result CallSlot(const void* object, int slot, A... args) {
  const void* const* vtable = *static_cast<const void* const* const*>(object);
  return CallWords(vtable[slot], {Word(object), Word(args)...});
}

// An exported function (or any __stdcall function pointer).
template <typename... A>
Result CallFunction(const void* function, A... args) {
  return CallWords(function, {Word(args)...});
}

}  // namespace rawcall
