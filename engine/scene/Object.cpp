#include "engine/scene/Object.h"

#include <memory>
#include <vector>

namespace engine {

namespace {

#if !defined(__SANITIZE_ADDRESS__)
// Slabs of liveness blocks with a free list through the unused ones. Slabs are kept to the end of the
// program, like the memory a general allocator keeps.
class LivenessSlabs {
 public:
  void* Take() {
    if (!free_) Grow();
    Slot* s = free_;
    free_ = s->next;
    return s;
  }
  void Give(void* block) {
    Slot* s = static_cast<Slot*>(block);
    s->next = free_;
    free_ = s;
  }

 private:
  union Slot {
    Slot* next;
    alignas(detail::Liveness) unsigned char bytes[sizeof(detail::Liveness)];
  };
  static constexpr size_t kSlotsPerSlab = 4096;
  void Grow() {
    slabs_.push_back(std::make_unique<Slot[]>(kSlotsPerSlab));
    Slot* slab = slabs_.back().get();
    // handed out first to last
    for (size_t i = kSlotsPerSlab; i-- > 0;) {
      slab[i].next = free_;
      free_ = &slab[i];
    }
  }
  Slot* free_ = nullptr;
  std::vector<std::unique_ptr<Slot[]>> slabs_;
};

LivenessSlabs& Slabs() {
  // never torn down: a handle may still let go of its block while the program ends
  static thread_local LivenessSlabs* slabs = new LivenessSlabs;
  return *slabs;
}
#endif

uint64_t NextObjectId() {
  static uint64_t next = 0;
  return ++next;
}
}  // namespace

namespace detail {
#if defined(__SANITIZE_ADDRESS__)
// under the address sanitizer every block is its own allocation, so that a handle used after its
// block went is caught
void* Liveness::operator new(size_t size) {
  return ::operator new(size);
}
void Liveness::operator delete(void* block) noexcept {
  ::operator delete(block);
}
#else
void* Liveness::operator new(size_t) {
  return Slabs().Take();
}
void Liveness::operator delete(void* block) noexcept {
  if (block) Slabs().Give(block);
}
#endif
}  // namespace detail

Object::Object() : liveness_(new detail::Liveness{this, 1}), id_(NextObjectId()) {}

Object::~Object() {
  Kill();
}

void Object::Kill() {
  if (!liveness_) return;
  liveness_->target = nullptr;
  liveness_->Release();
  liveness_ = nullptr;
}

}  // namespace engine
