/*
 * Plays the detection engine from data that a test fills in, and records what the caller does with
 * it. A walk starts at the control, which gives out types by index; a type's Enumerate has to run
 * before its entries can be fetched. Controls, types, entries and safe collections count a
 * reference when handed out, while the Engine or the control keeps the objects themselves alive.
 * Calls that return an object through a pointer answer 0 for success, whereas property reads
 * answer 1.
 */
#include "tests/engine/fakes/FakeEngine.h"

#include <algorithm>
#include <cwchar>

namespace fake {

void Properties::Set(const std::wstring& name, const std::wstring& value) {
  for (auto& [key, text] : values_)
    if (key == name) {
      text = value;
      return;
    }
  values_.emplace_back(name, value);
}

void Properties::Remove(const std::wstring& name) {
  values_.erase(std::remove_if(values_.begin(), values_.end(), [&](const auto& p) { return p.first == name; }),
                values_.end());
}

int Properties::Read(const wchar_t* name, wchar_t* buffer, int capacity) const {
  ++reads_;
  for (const auto& [key, text] : values_) {
    if (std::wcscmp(key.c_str(), name) != 0) continue;
    // Too long gives the same 0 as a missing name, and reads_ has counted the attempt either way.
    if (static_cast<int>(text.size()) >= capacity) return 0;
    std::wmemcpy(buffer, text.c_str(), text.size() + 1);
    return 1;
  }
  return 0;
}

Entry::Entry(std::wstring title) {
  // An empty title leaves the property missing, so reading it fails instead of giving an empty
  // text.
  if (!title.empty()) props.Set(L"Title", title);
}

int Entry::GetProperty(const wchar_t* name, wchar_t* buffer, int capacity) { return props.Read(name, buffer, capacity); }

unsigned Entry::Flags() { return cleaned_ ? flagsAfterClean : flags; }

int Entry::Clean(int) {
  ++cleanCalls;
  // A failed clean is counted but doesn't change Flags(). Once one succeeds, Flags() stays at
  // flagsAfterClean even if a later clean fails.
  if (cleanResult) cleaned_ = true;
  return cleanResult;
}

int Entry::Trust() {
  ++trustCalls;
  trusted = true;
  return 1;
}

int Entry::GetStrings(const char*, wchar_t*, int* length, int* count) {
  if (length) *length = 0;
  if (count) *count = 0;
  return 0;
}

int Entry::SetDecision(int decision) {
  decisions.push_back(decision);
  return 1;
}

int SafeEntry::Release() { return ++releaseCalls, 0; }
int SafeEntry::GetProperty(const wchar_t* name, wchar_t* buffer, int capacity) { return props.Read(name, buffer, capacity); }
int SafeEntry::GetTime(SYSTEMTIME* out) {
  if (!hasTime) return 0;
  *out = time;
  return 1;
}
int SafeEntry::Untrust() { return ++untrustCalls, 1; }

int SafeCollection::Get(int index, IAntiPluginSafeEntry** out) {
  *out = nullptr;
  if (index < 0 || index >= static_cast<int>(entries.size())) return 1;
  *out = entries[static_cast<size_t>(index)];
  return 0;
}

Type::Type(std::wstring name) {
  if (!name.empty()) props.Set(L"PluginTypeName", name);
}

int Type::QueryNamed(const wchar_t* name, void** out) {
  *out = nullptr;
  if (!safe || std::wcscmp(name, L"IAntiPluginSafeEntryCollection") != 0) return 1;
  // The cast below matters because void** loses the type: the caller needs the address of the
  // interface base, and the object has a second base beside it.
  safe->HandOutRef();
  *out = static_cast<IAntiPluginSafeEntryCollection*>(safe);
  return 0;
}

int Type::GetProperty(const wchar_t* name, wchar_t* buffer, int capacity) { return props.Read(name, buffer, capacity); }

int Type::GetEntry(int index, IAntiPluginEntry** out) {
  *out = nullptr;
  // The bound is found_, not entries.size(): before Enumerate every index fails, and after a stop
  // at the second of five entries only 0 and 1 are in range.
  if (index < 0 || index >= found_) return 1;
  if (std::find(failingEntries.begin(), failingEntries.end(), index) != failingEntries.end()) return 1;
  if (std::find(nullEntries.begin(), nullEntries.end(), index) != nullEntries.end()) return 0;
  Entry* entry = entries[static_cast<size_t>(index)];
  entry->HandOutRef();
  *out = entry;
  return 0;
}

int Type::Enumerate(AntiPluginProgress progress, void* context) {
  ++enumerateCalls;
  found_ = 0;
  stoppedAfter = -1;
  const int total = static_cast<int>(entries.size());
  for (int k = 0; k < total; ++k) {
    // Raised before the callback, so the announced item can already be fetched and still counts if
    // the callback stops there. A stop at k = 1 leaves found_ and stoppedAfter at 2.
    found_ = k + 1;
    std::wstring text = L"item " + std::to_wstring(k);
    if (!progress(context, 0, text.c_str(), k + 1, total)) {
      stoppedAfter = found_;
      break;
    }
  }
  return enumerateResult;
}

int LogUpload::Upload(const char* text, int length) {
  uploads.emplace_back(text, static_cast<size_t>(length));
  return 1;
}

int Control::QueryNamed(const wchar_t* name, void** out) {
  *out = nullptr;
  if (!hasLogUpload || std::wcscmp(name, L"IAntiLogUpload") != 0) return 1;
  *out = static_cast<IAntiLogUpload*>(&logUpload);
  return 0;
}

int Control::SetOption(int option) {
  options.push_back(option);
  return 1;
}

int Control::GetType(int index, IAntiPluginType** out) {
  *out = nullptr;
  // A null element fails here although TypeCount includes it, so a caller can meet a gap in the
  // middle of its walk.
  if (index < 0 || index >= static_cast<int>(types.size()) || !types[static_cast<size_t>(index)]) return 1;
  Type* type = types[static_cast<size_t>(index)];
  type->HandOutRef();
  *out = type;
  return 0;
}

int Control::ResetCache() {
  ++resetCacheCalls;
  // Taken at this very moment, because releases made after the reset would hide references that
  // were still held during it.
  if (countHeldAtResetCache) heldAtResetCache = owner ? owner->HeldReferences() : 0;
  return 1;
}

int Control::SetRestartMode(int mode) {
  restartModes.push_back(mode);
  return 1;
}

int Control::SendText(const wchar_t* text, int length) {
  sentTexts.emplace_back(text, static_cast<size_t>(length));
  return sendTextResult;
}

int Control::Signal() { return ++signals, 1; }

Entry* Engine::AddEntry(const std::wstring& title) {
  // The vector may move its pointers as it grows, but the object stays put, so the returned
  // pointer is valid as long as the engine lives.
  entries_.push_back(std::make_unique<Entry>(title));
  return entries_.back().get();
}

Type* Engine::AddType(const std::wstring& name) {
  types_.push_back(std::make_unique<Type>(name));
  control.types.push_back(types_.back().get());
  return types_.back().get();
}

SafeEntry* Engine::AddSafeEntry(const std::wstring& title) {
  safeEntries_.push_back(std::make_unique<SafeEntry>());
  if (!title.empty()) safeEntries_.back()->props.Set(L"Title", title);
  return safeEntries_.back().get();
}

SafeCollection* Engine::AddSafeCollection() {
  collections_.push_back(std::make_unique<SafeCollection>());
  return collections_.back().get();
}

// Leaves out the control, and also the safe entries, which count Release calls instead of
// references.
int Engine::HeldReferences() const {
  int held = 0;
  for (const auto& e : entries_) held += e->refs();
  for (const auto& t : types_) held += t->refs();
  for (const auto& c : collections_) held += c->refs();
  return held;
}

bool Engine::AnyOverReleased() const {
  bool over = control.overReleased();
  for (const auto& e : entries_) over = over || e->overReleased();
  for (const auto& t : types_) over = over || t->overReleased();
  for (const auto& c : collections_) over = over || c->overReleased();
  return over;
}

namespace {
// Not an owner: it has to be reset or replaced before the engine it points to is destroyed.
Engine* g_engine = nullptr;
}

void SetCurrentEngine(Engine* engine) { g_engine = engine; }

IAntiPluginControl* __stdcall CreateCurrentControl() {
  if (!g_engine) return nullptr;
  g_engine->control.HandOutRef();
  return &g_engine->control;
}

}  // namespace fake
