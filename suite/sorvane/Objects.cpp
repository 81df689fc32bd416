/*
 * Implements the objects that callers hold, which pass their work on to a Model. A control hands
 * out types; a type's Enumerate fills the list that GetEntry later indexes, and what is done to an
 * entry goes to the model and into its record. Counted keeps the reference counts and the
 * module-wide tally; a counted object that reaches zero lets go of the model and waits in the
 * graveyard. The model's mutex is not recursive, so it must be free before a call that takes it,
 * such as AcquireEntry.
 */
#include "suite/sorvane/Objects.h"

#include <cstring>
#include <mutex>
#include <new>

#include "suite/sorvane/Text.h"

namespace sorvane {

std::atomic<int> Tally::objects{0};
std::atomic<int> Tally::references{0};
std::atomic<int> Tally::releaseErrors{0};

namespace {

constexpr int kNoInterface = static_cast<int>(0x80004002);  // E_NOINTERFACE
constexpr int kInvalidArg = static_cast<int>(0x80070057);   // E_INVALIDARG

// Dead objects, freed when the module is unloaded.
class Graveyard {
 public:
  ~Graveyard() {
    for (Counted* c : dead_) delete c;
  }
  // Types and entries arrive here with the model's mutex held, so nothing in here may take that
  // mutex.
  void Bury(Counted* c) {
    std::lock_guard lock(mutex_);
    dead_.push_back(c);
  }

 private:
  std::mutex mutex_;
  std::vector<Counted*> dead_;
};

Graveyard g_graveyard;

// Passes a result out; a null object, as a failed nothrow new gives, becomes the out-of-memory
// code with *out null.
template <typename T>
int Hand(T* object, void** out) {
  *out = object;
  return object ? 0 : static_cast<int>(0x8007000E);  // E_OUTOFMEMORY
}

int PropertyOut(const Properties& properties, const wchar_t* name, wchar_t* buffer, int capacity) {
  // Cleared before the lookup, so that an unknown or null name leaves an empty string and not the
  // caller's old text.
  if (buffer && capacity > 0) buffer[0] = 0;
  if (!name) return 0;
  const std::wstring* value = FindProperty(properties, name);
  return value ? CopyText(*value, buffer, capacity) : 0;
}

}  // namespace

Counted::Counted() {
  ++Tally::objects;
  ++Tally::references;
}

void Counted::AddReference() {
  ++count_;
  ++Tally::references;
}

// At zero the object stays allocated with dead_ set; that flag is what lets a surplus Release be
// recognised and counted instead of lowering the count below zero.
int Counted::DropReference() {
  int n = --count_;
  --Tally::references;
  if (n == 0) {
    dead_ = true;
    --Tally::objects;
    g_graveyard.Bury(this);
  }
  return n;
}

int Counted::ReleaseOfDead() {
  ++Tally::releaseErrors;
  return 0;
}

// --- control ---

ControlObject::ControlObject() : model_(CreateModel()) {}

int ControlObject::Release() {
  if (dead()) return ReleaseOfDead();
  std::shared_ptr<Model> keep = model_;
  int n = DropReference();
  if (n == 0) model_.reset();
  return n;
}

int ControlObject::QueryNamed(const wchar_t* name, void** out) {
  if (!out) return kInvalidArg;
  *out = nullptr;
  // Handed out borrowed: no reference is added, and the pointer is good only as long as the model
  // lives.
  if (name && wcscmp(name, L"IAntiLogUpload") == 0) return Hand(model_->LogUpload(), out);
  return kNoInterface;
}

int ControlObject::Initialise() {
  bool ok = model_->Load();
  model_->Record(ok ? L"Initialise" : L"Initialise failed");
  return ok ? 1 : 0;
}

int ControlObject::SetOption(int option) {
  model_->Record(L"SetOption " + std::to_wstring(option));
  return 1;
}

int ControlObject::TypeCount() { return model_->TypeCount(); }

int ControlObject::GetType(int index, IAntiPluginType** out) {
  if (!out) return kInvalidArg;
  *out = model_->AcquireType(index);
  return *out ? 0 : kInvalidArg;
}

int ControlObject::ResetCache() {
  // Objects already held go on working; only later requests get new ones.
  model_->ResetCache();
  model_->Record(L"ResetCache");
  return 1;
}

int ControlObject::SetRestartMode(int mode) {
  model_->Record(L"SetRestartMode " + std::to_wstring(mode));
  return 1;
}

int ControlObject::SendText(const wchar_t* text, int length) {
  if (!text || length < 0) return 0;
  model_->Record(L"SendText " + std::wstring(text, static_cast<size_t>(length)));
  return 1;
}

int ControlObject::Signal() {
  model_->Record(L"Signal");
  return 1;
}

// --- type ---

int TypeObject::Release() {
  if (dead()) return ReleaseOfDead();
  // The mutex is part of the model, and this object may hold the last pointer to it. The local
  // copy keeps both alive until the lock has been given up; declared first, it is destroyed after
  // the lock.
  std::shared_ptr<Model> keep = model_;
  std::unique_lock lock(keep->mutex());
  int n = DropReference();
  if (n == 0) {
    // Has to happen under the same lock as the drop to zero, or AcquireType could return this
    // object after its death.
    keep->Forget(this, index_);
    lock.unlock();
    // The buried object lasts until unload; without this it would keep the whole model alive as
    // long.
    model_.reset();
  }
  return n;
}

int TypeObject::QueryNamed(const wchar_t* name, void** out) {
  if (!out) return kInvalidArg;
  *out = nullptr;
  if (!name || wcscmp(name, L"IAntiPluginSafeEntryCollection") != 0) return kNoInterface;
  std::vector<SafeEntryObject*> entries;
  // The list is fixed here: a later Trust or Untrust does not change a collection already handed
  // out.
  for (size_t plugin : model_->Trusted(index_)) entries.push_back(model_->SafeEntry(plugin));
  return Hand(new (std::nothrow) CollectionObject(model_, std::move(entries)), out);
}

int TypeObject::GetProperty(const wchar_t* name, wchar_t* buffer, int capacity) {
  return PropertyOut(model_->TypeProperties(index_), name, buffer, capacity);
}

int TypeObject::EntryCount() {
  std::lock_guard lock(model_->mutex());
  return static_cast<int>(found_.size());
}

int TypeObject::GetEntry(int index, IAntiPluginEntry** out) {
  if (!out) return kInvalidArg;
  *out = nullptr;
  size_t plugin = 0;
  {
    // The index is checked and used under one lock because Enumerate may empty the list in
    // between. The lock ends with this block, since AcquireEntry takes the same mutex.
    std::lock_guard lock(model_->mutex());
    if (index < 0 || index >= static_cast<int>(found_.size())) return kInvalidArg;
    plugin = found_[index];
  }
  *out = model_->AcquireEntry(plugin);
  return *out ? 0 : kInvalidArg;
}

// Every plug-in found is counted before the caller hears of it, so a caller that stops the walk
// still gets the ones found up to then.
int TypeObject::Enumerate(AntiPluginProgress progress, void* context) {
  std::vector<size_t> present = model_->Present(index_);
  {
    std::lock_guard lock(model_->mutex());
    found_.clear();
  }
  int total = static_cast<int>(present.size());
  for (int i = 0; i < total; ++i) {
    {
      // Held for this one step only, so that the progress callback runs unlocked and may itself
      // call EntryCount or GetEntry.
      std::lock_guard lock(model_->mutex());
      found_.push_back(present[i]);
    }
    if (!progress) continue;
    const std::wstring* title = FindProperty(model_->PluginProperties(present[i]), L"Title");
    // Zero from the callback ends the walk, which still returns 1. With three plug-ins present and
    // a stop at the second, the list holds two and EntryCount gives 2.
    if (!progress(context, 0, title ? title->c_str() : L"", i + 1, total)) break;
  }
  return 1;
}

// --- entry ---

int EntryObject::Release() {
  if (dead()) return ReleaseOfDead();
  std::shared_ptr<Model> keep = model_;
  std::unique_lock lock(keep->mutex());
  int n = DropReference();
  if (n == 0) {
    keep->Forget(this, plugin_);
    lock.unlock();
    model_.reset();
  }
  return n;
}

int EntryObject::GetProperty(const wchar_t* name, wchar_t* buffer, int capacity) {
  return PropertyOut(model_->PluginProperties(plugin_), name, buffer, capacity);
}

unsigned EntryObject::Flags() { return model_->PluginFlags(plugin_); }

int EntryObject::Clean(int) {
  bool ok = model_->Clean(plugin_);
  model_->Record(L"Clean " + model_->PluginKey(plugin_) + (ok ? L"" : L" failed"));
  return ok ? 1 : 0;
}

int EntryObject::Trust() {
  bool ok = model_->Trust(plugin_);
  model_->Record(L"Trust " + model_->PluginKey(plugin_) + (ok ? L"" : L" failed"));
  return ok ? 1 : 0;
}

int EntryObject::IsTrusted() { return model_->IsTrusted(plugin_) ? 1 : 0; }

// The values of every property of that name, each followed by its terminator.
int EntryObject::GetStrings(const char* name, wchar_t* buffer, int* length, int* count) {
  if (!name || !length) return 0;
  std::wstring wanted = FromAnsi(name, static_cast<int>(strlen(name)));
  std::vector<const std::wstring*> values;
  for (const auto& p : model_->PluginProperties(plugin_))
    if (EqualsNoCase(p.name, wanted)) values.push_back(&p.value);
  // Counted in characters, terminators included: the values "ab" and "c" need 3 + 2 = 5. Without a
  // match it is 0 and the call can still succeed.
  int needed = 0;
  for (const auto* v : values) needed += static_cast<int>(v->size()) + 1;
  if (count) *count = static_cast<int>(values.size());
  // A null buffer asks for the size only: the caller reads *length and *count, allocates, and
  // calls again.
  if (!buffer) {
    *length = needed;
    return 1;
  }
  // Nothing is copied unless all values fit; the caller gets the needed length and 0.
  if (*length < needed) {
    *length = needed;
    return 0;
  }
  wchar_t* at = buffer;
  for (const auto* v : values) {
    // copy() writes no terminator, so the next statement adds it and moves on to the place of the
    // next value.
    at += v->copy(at, v->size());
    *at++ = 0;
  }
  *length = needed;
  return 1;
}

int EntryObject::SetDecision(int decision) {
  model_->Record(L"SetDecision " + model_->PluginKey(plugin_) + L" " + std::to_wstring(decision));
  return 1;
}

// --- trusted list ---

int CollectionObject::Release() {
  if (dead()) return ReleaseOfDead();
  std::shared_ptr<Model> keep = model_;
  int n = DropReference();
  if (n == 0) model_.reset();
  return n;
}

int CollectionObject::Get(int index, IAntiPluginSafeEntry** out) {
  if (!out) return kInvalidArg;
  *out = nullptr;
  if (index < 0 || index >= static_cast<int>(entries_.size())) return kInvalidArg;
  *out = entries_[index];
  return 0;
}

// "PluginID" is the plug-in's legacy id unless the data gives one of its own.
int SafeEntryObject::GetProperty(const wchar_t* name, wchar_t* buffer, int capacity) {
  const Properties& properties = model_->PluginProperties(plugin_);
  if (name && EqualsNoCase(name, L"PluginID") && !FindProperty(properties, L"PluginID"))
    return PropertyOut(properties, L"LegacyID", buffer, capacity);
  return PropertyOut(properties, name, buffer, capacity);
}

int SafeEntryObject::GetTime(SYSTEMTIME* out) {
  if (!out) return 0;
  return model_->TrustTime(plugin_, out) ? 1 : 0;
}

int SafeEntryObject::Untrust() {
  bool ok = model_->Untrust(plugin_);
  model_->Record(L"Untrust " + model_->PluginKey(plugin_) + (ok ? L"" : L" failed"));
  return ok ? 1 : 0;
}

int LogUploadObject::Upload(const char* text, int length) {
  if (!text || length < 0) return 0;
  model_->Record(L"Upload " + FromAnsi(text, length));
  return 1;
}

}  // namespace sorvane
