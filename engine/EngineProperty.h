#pragma once
// Reading the engine objects' text properties. Every engine object that has properties offers
// GetProperty(name, buffer, capacity) in some slot; an unreadable property is "no value", never an
// error.
#include <cwchar>
#include <optional>
#include <string>

#include "contracts/Sorvane.h"
#include "engine/EngineRecords.h"

namespace engine {

// The property's text, read into a buffer of `capacity` characters; nullopt when unreadable.
template <typename Object>
std::optional<std::wstring> ReadProperty(Object* object, const wchar_t* name, int capacity = kTextCapacity) {
  if (!object || capacity <= 0) return std::nullopt;
  wchar_t stack[kTextCapacity];
  std::wstring heap;
  wchar_t* buffer = stack;
  if (capacity > kTextCapacity) {
    heap.assign(static_cast<size_t>(capacity), L'\0');
    buffer = heap.data();
  }
  buffer[0] = L'\0';
  if (!object->GetProperty(name, buffer, capacity)) return std::nullopt;
  // The engine promises a terminated text; do not trust it past the buffer.
  buffer[capacity - 1] = L'\0';
  return std::wstring(buffer);
}

// The property's text, empty when unreadable.
template <typename Object>
std::wstring ReadPropertyOrEmpty(Object* object, const wchar_t* name, int capacity = kTextCapacity) {
  return ReadProperty(object, name, capacity).value_or(std::wstring());
}

// A decimal text as the engine writes numbers; 0 when it holds none.
int ParseDecimal(const std::wstring& text);

// A numeric property read into a buffer of `capacity` characters; 0 when unreadable.
template <typename Object>
int ReadNumber(Object* object, const wchar_t* name, int capacity = kTextCapacity) {
  auto text = ReadProperty(object, name, capacity);
  return text ? ParseDecimal(*text) : 0;
}

// "LegacyID" of an entry, read afresh; 0 when absent.
inline int LegacyIdOf(IAntiPluginEntry* entry) { return ReadNumber(entry, L"LegacyID"); }

// Copies a text into a fixed record field, cutting it to what the field holds.
void CopyToField(wchar_t (&field)[kTextCapacity], const wchar_t* text);

}  // namespace engine
