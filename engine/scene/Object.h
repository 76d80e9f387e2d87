#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace engine {

class Object;

namespace detail {
// Shared between an object and every weak handle to it; the target is cleared when the object dies.
// Single-threaded by design: the whole game runs on the main thread.
// The blocks come from slabs of their own, so that the blocks of objects made together (the parts of
// one unit) sit side by side in memory and a frame that reads many handles touches few cache lines.
struct Liveness {
  Object* target = nullptr;
  uint32_t refs = 0;
  void Retain() { ++refs; }
  void Release() {
    if (--refs == 0) delete this;
  }
  static void* operator new(size_t size);
  static void operator delete(void* block) noexcept;
};
}  // namespace detail

// Base of scene objects and components: something a weak handle can point at.
class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  uint64_t InstanceId() const { return id_; }
  detail::Liveness* LivenessToken() const { return liveness_; }

 protected:
  // Makes every weak handle read as empty from now on (the object is being destroyed).
  void Kill();

 private:
  detail::Liveness* liveness_;
  uint64_t id_;
};

// A weak handle to a scene object or component. Reads as empty once the target is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) { Reset(target); }
  Ref(const Ref& o) : l_(o.l_) {
    if (l_) l_->Retain();
  }
  Ref(Ref&& o) noexcept : l_(std::exchange(o.l_, nullptr)) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) {
    Reset(static_cast<T*>(o.Get()));
  }
  ~Ref() {
    if (l_) l_->Release();
  }
  Ref& operator=(const Ref& o) {
    if (o.l_) o.l_->Retain();
    if (l_) l_->Release();
    l_ = o.l_;
    return *this;
  }
  Ref& operator=(Ref&& o) noexcept {
    if (this != &o) {
      if (l_) l_->Release();
      l_ = std::exchange(o.l_, nullptr);
    }
    return *this;
  }
  Ref& operator=(T* target) {
    Reset(target);
    return *this;
  }
  Ref& operator=(std::nullptr_t) {
    Reset(nullptr);
    return *this;
  }

  T* Get() const {
    if (!l_ || !l_->target) return nullptr;
    return static_cast<T*>(l_->target);
  }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Ref& o) const { return Get() == o.Get(); }
  bool operator==(const T* p) const { return Get() == p; }
  bool operator==(std::nullptr_t) const { return Get() == nullptr; }
  // True when the handle was set to something that has since been destroyed.
  bool IsDestroyed() const { return l_ && !l_->target; }
  // The handle block it reads (the target's LivenessToken() while alive), without reading the target.
  detail::Liveness* LivenessToken() const { return l_; }

  void Reset(T* target) {
    detail::Liveness* n = target ? static_cast<const Object*>(target)->LivenessToken() : nullptr;
    if (n) n->Retain();
    if (l_) l_->Release();
    l_ = n;
  }

 private:
  detail::Liveness* l_ = nullptr;
};

}  // namespace engine
