#pragma once
// Owners of references handed out by the detection engine. Its objects have Release but no AddRef,
// so these owners only take over references; they never share them.
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace engine {

template <typename T>
class EngineRef {
 public:
  EngineRef() = default;
  explicit EngineRef(T* p) : p_(p) {}
  ~EngineRef() { reset(); }
  EngineRef(const EngineRef&) = delete;
  EngineRef& operator=(const EngineRef&) = delete;
  EngineRef(EngineRef&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  EngineRef& operator=(EngineRef&& o) noexcept {
    if (this != &o) reset(std::exchange(o.p_, nullptr));
    return *this;
  }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  T* release() { return std::exchange(p_, nullptr); }
  void reset(T* p = nullptr) {
    if (T* old = std::exchange(p_, p)) old->Release();
  }
  T** put() {
    reset();
    return &p_;
  }
  void** put_void() { return reinterpret_cast<void**>(put()); }

 private:
  T* p_ = nullptr;
};

// Engine objects already met, compared by address, holding one reference to each. The engine hands
// out the same object again with a reference of its own, so a duplicate's extra reference is given
// back at once. A scan meets thousands of objects one by one: membership is an open-addressing table
// of addresses, and the objects are released in the order they were met, which is the order the
// engine keeps them in memory.
template <typename T>
class SeenSet {
 public:
  SeenSet() = default;
  ~SeenSet() { Clear(); }
  SeenSet(const SeenSet&) = delete;
  SeenSet& operator=(const SeenSet&) = delete;

  // Takes over the caller's reference. true when the object is new; false for a duplicate, whose
  // reference is released (the set's own one keeps the object alive).
  bool Adopt(T* object) {
    if ((order_.size() + 1) * 4 > slots_.size() * 3) Grow();
    T*& slot = Find(slots_, object);
    if (slot == object) {
      object->Release();
      return false;
    }
    order_.push_back(object);
    slot = object;
    return true;
  }
  void Clear() {
    if (order_.empty()) return;
    // Emptied before the releases, so that nothing can reach a released object through the set.
    std::vector<T*> objects;
    objects.swap(order_);
    std::fill(slots_.begin(), slots_.end(), nullptr);
    for (T* object : objects) object->Release();
    objects.clear();
    order_.swap(objects);  // keeps the storage for the next scan
  }
  size_t size() const { return order_.size(); }

 private:
  // The slot holding `object`, or the empty slot where it belongs.
  static T*& Find(std::vector<T*>& slots, T* object) {
    const size_t mask = slots.size() - 1;
    // Objects are at least 8-byte aligned; mix the remaining bits (Fibonacci hashing).
    size_t i = (static_cast<size_t>(reinterpret_cast<uintptr_t>(object) >> 3) * 2654435769u) & mask;
    while (slots[i] && slots[i] != object) i = (i + 1) & mask;
    return slots[i];
  }
  void Grow() {
    std::vector<T*> bigger(slots_.empty() ? 64 : slots_.size() * 2, nullptr);
    for (T* object : order_) Find(bigger, object) = object;
    slots_.swap(bigger);
  }

  std::vector<T*> slots_;  // a power of two in size, at most three quarters full
  std::vector<T*> order_;  // the objects in the order they were adopted
};

}  // namespace engine
