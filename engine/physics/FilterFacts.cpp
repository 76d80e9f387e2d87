/*
 * Keeps facts about proxies in a table indexed by the low bits of their id, where a newer entry
 * replaces an older one in the same slot.
 */
#include "engine/physics/FilterFacts.h"

#include <BulletCollision/BroadphaseCollision/btBroadphaseProxy.h>

namespace engine::physics_detail {

namespace {
constexpr size_t kFirstSlots = 256;
}

void FilterFacts::Set(const btBroadphaseProxy& proxy, unsigned char facts, const void* body, size_t objects) {
  if (proxy.m_uniqueId < 0) return;  // never found: the filter asks the records
  if (table_.size() < 2 * objects || table_.empty()) {
    // 200 objects need 400 slots; 256 is too few, so doubling runs to 1024, the first size of at
    // least 800.
    size_t slots = table_.empty() ? kFirstSlots : table_.size();
    while (slots < 4 * objects) slots *= 2;
    if (slots != table_.size()) Grow(slots);
  }
  Entry& e = table_[static_cast<size_t>(proxy.m_uniqueId) & mask_];
  e.id = proxy.m_uniqueId;
  e.facts = facts;
  e.body = body;
}

void FilterFacts::Clear(const btBroadphaseProxy& proxy) {
  if (table_.empty()) return;
  Entry& e = table_[static_cast<size_t>(proxy.m_uniqueId) & mask_];
  // The slot may hold another proxy's entry, which must stay.
  if (e.id == proxy.m_uniqueId) e = Entry{};
}

void FilterFacts::Grow(size_t slots) {
  std::vector<Entry> old;
  old.swap(table_);
  table_.resize(slots);
  // Works as a mask because slots is a power of two.
  mask_ = slots - 1;
  for (const Entry& e : old)
    if (e.id >= 0) table_[static_cast<size_t>(e.id) & mask_] = e;
}

}  // namespace engine::physics_detail
