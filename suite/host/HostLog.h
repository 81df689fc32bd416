#pragma once
// The host's optional record of what it does and what the page asks of it: one UTF-8 line per event,
// appended to the file given with /log=. Without a file nothing is written.
#include <string>

class HostLog {
 public:
  static void Open(const std::wstring& path);
  static void Write(const std::wstring& line);
};
