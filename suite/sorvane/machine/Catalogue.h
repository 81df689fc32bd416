#pragma once
// The catalogue of known plug-ins shipped with the engine (README.md, "Catalogue"): what the suite
// knows of a plug-in, keyed by class id, module file name or start-up value name.
#include <map>
#include <string>

namespace sorvane::machine {

struct Rating {
  std::wstring legacyId, score, cleanType, sort, votable, description;
  std::wstring confirmText, confirmLinkCaption, confirmLinkPath;
};

class Catalogue {
 public:
  // False, with the reason, when the file is missing, has a DTD or is no catalogue; the catalogue is
  // then empty and every plug-in is unknown.
  bool Load(const std::wstring& path, std::wstring* why);

  // Null when the catalogue does not know it; keys are compared without regard to case.
  const Rating* ByClassId(const std::wstring& clsid) const { return Find(byClassId_, clsid); }
  const Rating* ByFile(const std::wstring& fileName) const { return Find(byFile_, fileName); }
  const Rating* ByValue(const std::wstring& valueName) const { return Find(byValue_, valueName); }
  size_t size() const { return byClassId_.size() + byFile_.size() + byValue_.size(); }

 private:
  using Index = std::map<std::wstring, Rating>;
  static const Rating* Find(const Index& index, const std::wstring& key);
  bool Parse(const std::wstring& text, std::wstring* why);

  Index byClassId_, byFile_, byValue_;
};

// Lower case of A-Z only: the catalogue's keys are ASCII class ids and file names, and a locale's
// folding must not make two different names equal.
std::wstring Folded(const std::wstring& text);

}  // namespace sorvane::machine
