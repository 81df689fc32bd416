#include "engine/PluginItem.h"

#include <cwchar>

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
  const auto value = ReadNumberIfAny(entry, L"CleanType", 20);
  if (!value) return kAdviceKeep;
  const int cleanType = *value;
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
  PluginItem item;
  item.AssignFromEntry(entry);
  return item;
}

void PluginItem::AssignFromEntry(IAntiPluginEntry* from) {
  using namespace engine;
  if (!from) {
    *this = PluginItem();
    return;
  }
  category = CategoryOf(from);
  AssignProperty(from, L"Title", &title);
  AssignProperty(from, L"Sort", &sort);
  if (auto legacy = ReadNumberIfAny(from, L"LegacyScore")) {
    score = ScoreFromLegacy(*legacy);
    scoreFraction = score / 10.0f;
  } else {
    score = scoreFraction = 0.0f;
  }
  votable = ReadNumberIfAny(from, L"IsVotable").value_or(1) == 1 ? 1 : 0;
  {
    PropertyBuffer buffer;
    if (buffer.Read(from, L"Company")) {
      const wchar_t* text = buffer.text();
      const wchar_t* bar = std::wcschr(text, L'|');
      AssignText(&company, text, bar ? static_cast<size_t>(bar - text) : std::wcslen(text));
    } else {
      company.clear();
    }
  }
  AssignProperty(from, L"Description", &description);
  legacyId = ReadNumber(from, L"LegacyID");
  cleanAdvice = AdviceOf(from);
  trustTime.clear();
  entry = from;
  safeEntry = nullptr;
}
