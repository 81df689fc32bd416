/*
 * Keeps at most one cached object per plug-in type and per plug-in, whatever source the model
 * reads. The two caches hold plain pointers that count as no reference, so an object has to take
 * itself out through Forget when its last reference goes. Acquiring and forgetting share one
 * mutex, which stops a dying object from being handed out again.
 */
#include "suite/sorvane/Model.h"

#include <new>

#include "suite/sorvane/Objects.h"

namespace sorvane {

Model::Model() : logUpload_(std::make_unique<LogUploadObject>(this)) {}

Model::~Model() = default;

TypeObject* Model::AcquireType(int index) {
  if (index < 0 || index >= TypeCount()) return nullptr;
  std::lock_guard lock(mutex_);
  TypeObject*& cached = typeCache_[index];
  if (cached) {
    cached->AddRef();
    return cached;
  }
  // A new object starts with one reference, the caller's, so only the cached path calls AddRef.
  cached = new (std::nothrow) TypeObject(shared_from_this(), index);
  return cached;
}

EntryObject* Model::AcquireEntry(size_t plugin) {
  std::lock_guard lock(mutex_);
  EntryObject*& cached = entryCache_[plugin];
  if (cached) {
    cached->AddRef();
    return cached;
  }
  cached = new (std::nothrow) EntryObject(shared_from_this(), plugin);
  return cached;
}

void Model::Forget(TypeObject* type, int index) {
  auto it = typeCache_.find(index);
  // After ResetCache the slot may hold a newer object; comparing pointers keeps an older one's
  // last Release from dropping it.
  if (it != typeCache_.end() && it->second == type) typeCache_.erase(it);
}

void Model::Forget(EntryObject* entry, size_t plugin) {
  auto it = entryCache_.find(plugin);
  if (it != entryCache_.end() && it->second == entry) entryCache_.erase(it);
}

void Model::ResetCache() {
  std::lock_guard lock(mutex_);
  typeCache_.clear();
  entryCache_.clear();
}

SafeEntryObject* Model::SafeEntry(size_t plugin) {
  std::lock_guard lock(mutex_);
  auto& slot = safeEntries_[plugin];
  if (!slot) slot = std::make_unique<SafeEntryObject>(this, plugin);
  return slot.get();
}

}  // namespace sorvane
