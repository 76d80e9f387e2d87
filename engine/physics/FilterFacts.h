#pragma once

// What the broadphase filter asks of each Bullet object of the world (is it part of a body, a dynamic
// body, a trigger; which body), in a small table by the id of the object's broadphase proxy. The
// broadphase reports every pair it holds again in every step and the filter is asked about each
// before the pair cache is: reading the facts from the proxy's id alone spares it two cold reads of
// Bullet's objects and two of our records per pair. The table is direct-mapped (the id's low bits);
// an object whose slot another one took is not found, and the filter asks our records then, as it
// did before. Only engine/physics/*.cpp and the physics tests include this.

#include <BulletCollision/BroadphaseCollision/btBroadphaseProxy.h>

#include <cstddef>
#include <vector>

namespace engine::physics_detail {

enum FilterFact : unsigned char { kFactBody = 1, kFactDynamic = 2, kFactTrigger = 4 };

class FilterFacts {
 public:
  struct Entry {
    int id = -1;                 // the proxy's unique id; -1: free
    unsigned char facts = 0;     // FilterFact bits
    const void* body = nullptr;  // the body the object belongs to, if any
  };

  // Records (or updates) the facts of a proxy in the world; `objects` is about how many objects the
  // world holds (the table grows to keep at least twice as many slots).
  void Set(const btBroadphaseProxy& proxy, unsigned char facts, const void* body, size_t objects);
  // Forgets a proxy that leaves the world.
  void Clear(const btBroadphaseProxy& proxy);
  // The proxy's facts, or null when it has none here.
  const Entry* Find(const btBroadphaseProxy& proxy) const {
    if (table_.empty() || proxy.m_uniqueId < 0) return nullptr;
    const Entry& e = table_[static_cast<size_t>(proxy.m_uniqueId) & mask_];
    return e.id == proxy.m_uniqueId ? &e : nullptr;
  }
  size_t Slots() const { return table_.size(); }

 private:
  void Grow(size_t slots);

  std::vector<Entry> table_;
  size_t mask_ = 0;
};

}  // namespace engine::physics_detail
