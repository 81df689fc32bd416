#include "engine/PluginItem.h"

#include "engine/EngineProperty.h"

namespace engine {
namespace {

bool IsBadRated(int cleanType) { return cleanType == 4 || cleanType == 5; }

}  // namespace

float ScoreFromLegacy(int n) {
  if (n == 0) return 6.0f;
  float x = static_cast<float>(n);
  if (x > 100.0f) x = 100.0f;
  if (x > 0.0f && x < 60.0f) x = 60.0f;
  if (x < -100.0f) x = -99.9999f;
  if (x >= -40.0f && x < 0.0f) x = -41.0f;
  float y = x / 10.0f;
  if (y < 0.0f) y += 10.0f;
  return y;
}

int CategoryOf(IAntiPluginEntry* entry) {
  // The short buffer is the engine's contract for this read: a longer text counts as unreadable.
  const bool bad = IsBadRated(ReadNumber(entry, L"CleanType", 5));
  const bool trusted = entry->IsTrusted() != 0;
  if (trusted) return bad ? kCategoryBadTrusted : kCategoryTrusted;
  return bad ? kCategoryBad : kCategoryPlain;
}

int AdviceOf(IAntiPluginEntry* entry) {
  auto text = ReadProperty(entry, L"CleanType", 20);
  if (!text) return kAdviceKeep;
  const int cleanType = ParseDecimal(*text);
  if (cleanType == 2) return kAdviceCleanable;
  if (IsBadRated(cleanType)) return kAdviceCleanNow;
  return kAdviceKeep;
}

const wchar_t* AdviceTextKey(int advice) {
  switch (advice) {
    case kAdviceKeep:
    case kAdviceEmpty:
      return L"AdviceNotClean";
    case kAdviceCleanable:
      return L"AdviceCleanAble";
    case kAdviceCleanNow:
      return L"AdviceCleanNow";
    default:
      return L"AdviceCleanUnknown";
  }
}

}  // namespace engine

PluginItem PluginItem::FromEntry(IAntiPluginEntry* entry) {
  using namespace engine;
  PluginItem item;
  if (!entry) return item;
  item.category = CategoryOf(entry);
  item.title = ReadPropertyOrEmpty(entry, L"Title");
  item.sort = ReadPropertyOrEmpty(entry, L"Sort");
  if (auto score = ReadProperty(entry, L"LegacyScore")) {
    item.score = ScoreFromLegacy(ParseDecimal(*score));
    item.scoreFraction = item.score / 10.0f;
  }
  if (auto votable = ReadProperty(entry, L"IsVotable")) item.votable = ParseDecimal(*votable) == 1 ? 1 : 0;
  if (auto company = ReadProperty(entry, L"Company")) item.company = company->substr(0, company->find(L'|'));
  item.description = ReadPropertyOrEmpty(entry, L"Description");
  item.legacyId = ReadNumber(entry, L"LegacyID");
  item.cleanAdvice = AdviceOf(entry);
  item.entry = entry;
  return item;
}
