#include "engine/PluginItem.h"

#include "engine/EngineProperty.h"

namespace engine {
namespace {

bool IsBadRated(int cleanType) { return cleanType == 4 || cleanType == 5; }

int AdviceOfCleanType(int cleanType) {
  if (cleanType == 2) return kAdviceCleanable;
  if (IsBadRated(cleanType)) return kAdviceCleanNow;
  return kAdviceKeep;
}

// Reads a text property into `out` through `buffer`; empty when unreadable.
void AssignRead(PropertyBuffer& buffer, IAntiPluginEntry* from, const wchar_t* name, std::wstring* out) {
  if (buffer.Read(from, name))
    AssignTextUntil(out, buffer.text(), L'\0');
  else
    out->clear();
}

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
  return value ? AdviceOfCleanType(*value) : kAdviceKeep;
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
  // Every read of the record goes through one buffer: a buffer per read made the frame of this
  // function several pages deep, probed page by page on every entry of a scan.
  PropertyBuffer buffer;
  // The short buffer is the engine's contract for the category's read: a longer text counts as
  // unreadable.
  const bool bad = IsBadRated(buffer.Read(from, L"CleanType", 5) ? ParseDecimal(buffer.text()) : 0);
  const bool trusted = from->IsTrusted() != 0;
  if (trusted)
    category = bad ? kCategoryBadTrusted : kCategoryTrusted;
  else
    category = bad ? kCategoryBad : kCategoryPlain;
  AssignRead(buffer, from, L"Title", &title);
  AssignRead(buffer, from, L"Sort", &sort);
  if (buffer.Read(from, L"LegacyScore")) {
    score = ScoreFromLegacy(ParseDecimal(buffer.text()));
    scoreFraction = score / 10.0f;
  } else {
    score = scoreFraction = 0.0f;
  }
  votable = !buffer.Read(from, L"IsVotable") || ParseDecimal(buffer.text()) == 1 ? 1 : 0;
  if (buffer.Read(from, L"Company"))
    AssignTextUntil(&company, buffer.text(), L'|');
  else
    company.clear();
  AssignRead(buffer, from, L"Description", &description);
  legacyId = buffer.Read(from, L"LegacyID") ? ParseDecimal(buffer.text()) : 0;
  cleanAdvice = buffer.Read(from, L"CleanType", 20) ? AdviceOfCleanType(ParseDecimal(buffer.text())) : kAdviceKeep;
  trustTime.clear();
  entry = from;
  safeEntry = nullptr;
}
