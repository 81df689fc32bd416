#pragma once
// Reading the engine objects' text properties. Every engine object that has properties offers
// GetProperty(name, buffer, capacity) in some slot; an unreadable property is "no value", never an
// error. Reads go through a buffer on the stack, and texts are assigned into the caller's strings,
// so that a record refilled for every entry of a scan keeps its storage.
#include <cwchar>
#include <optional>
#include <string>

#include "contracts/Sorvane.h"
#include "engine/EngineRecords.h"

namespace engine {

// A property read into a buffer of at most kTextCapacity characters.
class PropertyBuffer {
 public:
  template <typename Object>
  bool Read(Object* object, const wchar_t* name, int capacity = kTextCapacity) {
    if (!object || capacity <= 0) return false;
    if (capacity > kTextCapacity) capacity = kTextCapacity;
    text_[0] = L'\0';
    if (!object->GetProperty(name, text_, capacity)) return false;
    // The engine promises a terminated text; do not trust it past the buffer.
    text_[capacity - 1] = L'\0';
    return true;
  }
  const wchar_t* text() const { return text_; }

 private:
  wchar_t text_[kTextCapacity];
};

// The property's text; nullopt when unreadable.
template <typename Object>
std::optional<std::wstring> ReadProperty(Object* object, const wchar_t* name, int capacity = kTextCapacity) {
  PropertyBuffer buffer;
  if (!buffer.Read(object, name, capacity)) return std::nullopt;
  return std::wstring(buffer.text());
}

// Puts the first `length` characters of `text` into `out`, reusing its storage. Within the capacity a
// record already has it is a plain copy: the texts are short, and the general assignment's checks
// and library calls cost more than the copy itself (it is on the path of every entry of a scan).
inline void AssignText(std::wstring* out, const wchar_t* text, size_t length) {
  if (length > out->capacity()) {
    out->assign(text, length);
    return;
  }
  out->resize(length);
  wchar_t* to = out->data();
  for (size_t i = 0; i < length; ++i) to[i] = text[i];
}
inline void AssignText(std::wstring* out, const wchar_t* text) { AssignText(out, text, std::wcslen(text)); }
// Puts `text` up to its end or its first `stop` character into `out`, in one pass over the text
// while it fits the characters `out` already has (a record refilled for every entry of a scan holds
// texts of about the length of the next ones); a longer text's rest is appended.
inline void AssignTextUntil(std::wstring* out, const wchar_t* text, wchar_t stop) {
  wchar_t* to = out->data();
  const size_t held = out->size();
  for (size_t n = 0; n < held; ++n) {
    const wchar_t c = text[n];
    if (c == L'\0' || c == stop) {
      out->resize(n);
      return;
    }
    to[n] = c;
  }
  size_t end = held;
  while (text[end] != L'\0' && text[end] != stop) ++end;
  out->append(text + held, end - held);
}

// Assigns the property's text to `out` (empty when unreadable); true when it was readable.
template <typename Object>
bool AssignProperty(Object* object, const wchar_t* name, std::wstring* out, int capacity = kTextCapacity) {
  PropertyBuffer buffer;
  const bool read = buffer.Read(object, name, capacity);
  if (read)
    AssignText(out, buffer.text());
  else
    out->clear();
  return read;
}

// The property's text, empty when unreadable.
template <typename Object>
std::wstring ReadPropertyOrEmpty(Object* object, const wchar_t* name, int capacity = kTextCapacity) {
  std::wstring text;
  AssignProperty(object, name, &text, capacity);
  return text;
}

// A decimal text in full generality (see ParseDecimal).
int ParseDecimalText(const wchar_t* text);

// A decimal text as the engine writes numbers; 0 when it holds none. As wcstol reads base 10. The
// engine's numbers are a few digits with at most a minus sign, read here without a call; anything
// else takes the general parse.
inline int ParseDecimal(const wchar_t* text) {
  if (!text) return 0;
  const wchar_t* p = text;
  const bool negative = *p == L'-';
  if (negative) ++p;
  // Nine digits always fit.
  int value = 0;
  int digits = 0;
  for (; digits < 9 && *p >= L'0' && *p <= L'9'; ++p, ++digits) value = value * 10 + (*p - L'0');
  if (digits > 0 && *p == L'\0') return negative ? -value : value;
  return ParseDecimalText(text);
}
inline int ParseDecimal(const std::wstring& text) { return ParseDecimal(text.c_str()); }

// A numeric property read into a buffer of `capacity` characters; nullopt when unreadable.
template <typename Object>
std::optional<int> ReadNumberIfAny(Object* object, const wchar_t* name, int capacity = kTextCapacity) {
  PropertyBuffer buffer;
  if (!buffer.Read(object, name, capacity)) return std::nullopt;
  return ParseDecimal(buffer.text());
}

// A numeric property; 0 when unreadable.
template <typename Object>
int ReadNumber(Object* object, const wchar_t* name, int capacity = kTextCapacity) {
  return ReadNumberIfAny(object, name, capacity).value_or(0);
}

// "LegacyID" of an entry, read afresh; 0 when absent.
inline int LegacyIdOf(IAntiPluginEntry* entry) { return ReadNumber(entry, L"LegacyID"); }

// Copies a text into a fixed record field, cutting it to what the field holds.
inline void CopyToField(wchar_t (&field)[kTextCapacity], const wchar_t* text) {
  size_t n = 0;
  if (text)
    for (; n < kTextCapacity - 1 && text[n]; ++n) field[n] = text[n];
  field[n] = L'\0';
}

}  // namespace engine
