#pragma once
// What the list views keep beside their rows: one record per heading row and per plug-in row, and
// the detail records of the grouped list. Groups are known by their heading kinds 6 (bad-rated),
// 10 (recommended to keep) and 259 (can be cleaned); plug-in rows of those groups have the kinds
// 5, 9 and 257.
#include <string>

#include "contracts/Sorvane.h"

enum ListGroup : int {
  kGroupBad = 6,
  kGroupKeep = 10,
  kGroupCleanable = 259,
};

enum ListRowKind : int {
  kKindNone = 1,
  kKindBadPlugin = 5,
  kKindKeepPlugin = 9,
  kKindCleanablePlugin = 257,
};

struct ListRowRecord {
  int key = 0;                      // the row's item data; unique among live rows
  int kind = kKindNone;
  float sortKey = 0.0f;             // position key inside the group
  IAntiPluginEntry* entry = nullptr;  // borrowed; null for heading rows
  int legacyId = 0;                 // plug-in rows: the entry's, read once when the row is made
  int count = 0;                    // headings: 1 + rows counted in the group; plug-in rows: 1
  std::wstring name;                // plug-in rows: the grouping name (the company)
};

struct DetailRecord {
  std::wstring description;
  std::wstring category;
  std::wstring path;
  int parentKey = 0;  // key of the plug-in row the detail row belongs to
};

namespace lists {

// The group a record belongs to, from its kind bits; 0 for none.
inline int GroupOfKind(int kind) {
  if (kind & 4) return kGroupBad;
  if (kind & 8) return kGroupKeep;
  if (kind & 0x103) return kGroupCleanable;
  return 0;
}

inline bool IsHeadingKind(int kind) { return (kind & 2) != 0; }

// A row the commands act on: a plug-in kind with an entry.
inline bool IsPluginRecord(const ListRowRecord& r) { return (r.kind & 1) != 0 && r.entry != nullptr; }

}  // namespace lists
