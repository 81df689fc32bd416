#pragma once
// The per-plug-in record the facade hands to the page, and the rules that turn an engine entry's
// properties into it.
#include <string>

#include "contracts/Sorvane.h"

enum PluginCategory : int {
  kCategoryEmpty = 1,
  kCategoryTrustedBit = 4,
  kCategoryBadBit = 8,
  kCategoryPlain = 2,          // not bad-rated, not trusted
  kCategoryTrusted = 6,        // not bad-rated, trusted
  kCategoryBad = 8,            // bad-rated, not trusted
  kCategoryBadTrusted = 12,    // bad-rated, trusted
};

enum CleanAdvice : int {
  kAdviceKeep = 1,
  kAdviceCleanable = 2,
  kAdviceEmpty = 3,  // only the empty record has it
  kAdviceCleanNow = 4,
};

// A copyable value: the texts are owned, the two engine pointers borrowed. `entry` stays valid until
// the next scan starts or the facade is released, `safeEntry` while the engine is loaded; nobody
// releases either through a record.
struct PluginItem {
  int category = kCategoryEmpty;
  std::wstring title;
  std::wstring sort;
  float score = 0.0f;
  float scoreFraction = 0.0f;
  int votable = 1;
  std::wstring company;
  std::wstring description;
  int legacyId = 0;
  int cleanAdvice = kAdviceEmpty;
  std::wstring trustTime;
  IAntiPluginEntry* entry = nullptr;
  IAntiPluginSafeEntry* safeEntry = nullptr;

  // A null entry gives the empty record.
  static PluginItem FromEntry(IAntiPluginEntry* entry);
  // The same into this record, reusing its storage.
  void AssignFromEntry(IAntiPluginEntry* entry);
};

namespace engine {

// "LegacyScore" n to the shown rating: 6.0 to 10.0 for positive ratings, 0.00001 to 5.9 for
// negative ones, 6.0 for 0.
float ScoreFromLegacy(int n);

// Trusted and bad-rated bits of an entry (reads "CleanType" and IsTrusted).
int CategoryOf(IAntiPluginEntry* entry);
// Advice 1, 2 or 4 from "CleanType".
int AdviceOf(IAntiPluginEntry* entry);
// The configuration text key the page shows for an advice value.
const wchar_t* AdviceTextKey(int advice);

}  // namespace engine
