#pragma once
// The suite's manifest "modules.sha256": one line per file, "<64 hex digits>  <name>" as sha256sum
// writes it (" *" before the name is accepted too). A name is relative to the manifest's folder,
// with backslashes, or a full path; names compare without regard to case.
#include <string>
#include <vector>

#include "integrity/Sha256.h"

namespace integrity {

class Manifest {
 public:
  // false when the file cannot be read (or is unreasonably large). Malformed lines are skipped.
  bool Load(const std::wstring& path);
  // Parses manifest text (UTF-8).
  void Parse(const std::string& text);

  // true when some line lists `digest` for one of the names.
  bool Lists(const std::vector<std::wstring>& names, const Digest& digest) const;
  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    Digest digest;
    std::wstring name;
  };
  std::vector<Entry> entries_;
};

// Backslashes for slashes and no leading ".\", so that names compare as paths.
std::wstring NormaliseName(std::wstring name);
bool SameName(const std::wstring& a, const std::wstring& b);

}  // namespace integrity
