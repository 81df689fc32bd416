#pragma once
// Owners of references handed out by the detection engine. Its objects have Release but no AddRef,
// so these owners only take over references; they never share them.
#include <set>
#include <utility>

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
// back at once.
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
    if (objects_.insert(object).second) return true;
    object->Release();
    return false;
  }
  void Clear() {
    std::set<T*> objects;
    objects.swap(objects_);
    for (T* object : objects) object->Release();
  }
  size_t size() const { return objects_.size(); }

 private:
  std::set<T*> objects_;
};

}  // namespace engine
