#pragma once
// Reading an engine entry's string lists, and sorting a plug-in's registry entries into categories
// (one record per category) for the detail rows of the plug-in list. Free functions without state;
// UI thread.
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "contracts/Sorvane.h"

// One category found among a plug-in's entries. The fields are fixed arrays because the record's
// width is part of what the detail views show: texts longer than a field are cut.
struct EntryCategoryRecord {
  static constexpr size_t kDescriptionCapacity = 512;
  static constexpr size_t kCategoryCapacity = 256;
  static constexpr size_t kPathCapacity = 2048;

  wchar_t description[kDescriptionCapacity] = {};  // the category's description text
  wchar_t category[kCategoryCapacity] = {};        // the category key ("BHO", "Auto Run", ...)
  wchar_t path[kPathCapacity] = {};                // the first entry of the category, lower-cased
};

// Orders records by category, comparing ordinally after folding A-Z to a-z.
struct EntryCategoryLess {
  bool operator()(const EntryCategoryRecord& a, const EntryCategoryRecord& b) const;
};
using EntryCategorySet = std::set<EntryCategoryRecord, EntryCategoryLess>;

// Strings of the entry's list `name` ("Files", "Registries"). Strings of 2048 characters or more
// are left out. False when there is no entry or the engine refuses the query; an empty list is a
// success.
bool ReadMultiStringProperty(IAntiPluginEntry* entry, const char* name, std::vector<std::wstring>& out);

// Fills `out` with one record per category of `entries` (the first entry of a category wins) and
// returns the number of records. An empty list, or one of more than 1000 entries, classifies
// nothing: 0, and `out` is left as it was.
int ClassifyRegistryEntries(const std::vector<std::wstring>& entries, EntryCategorySet& out);

// Category key and description of one lower-cased entry that none of the browser-extension keys
// matched: file locations first (favourites, start menu, application data), then registry keys.
std::pair<std::wstring, std::wstring> ClassifyEntry(const std::wstring& lowered);

namespace classification {

// Lower-case copy with the platform's mapping.
std::wstring ToLower(std::wstring text);

}  // namespace classification
