// Read-ahead in the dispatch of a step's pairs. The narrow phase visits the pairs in the order of the
// pair cache's array and its first read of each pair's manifold was a cold one (in a run frame the
// game's own passes push Bullet's data out of the caches between two steps): the near callback asks
// for the algorithm of a pair some places on, and for its manifolds a little later. A world with few
// pairs keeps them in the caches: there the read-ahead would only cost.
#include <cstdint>

#include "engine/core/Prefetch.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine::physics_detail {

void TriggerDispatcher::dispatchAllCollisionPairs(btOverlappingPairCache* pairCache,
                                                  const btDispatcherInfo& info, btDispatcher* dispatcher) {
  constexpr int kReadAheadFrom = 256;  // pairs
  const btBroadphasePairArray& pairs = pairCache->getOverlappingPairArray();
  dispatching = pairs.size() >= kReadAheadFrom ? &pairs : nullptr;
  btCollisionDispatcher::dispatchAllCollisionPairs(pairCache, info, dispatcher);
  dispatching = nullptr;
}

void TriggerDispatcher::PrefetchAhead(const btBroadphasePair& pair) {
  constexpr size_t kAlgorithmAhead = 8, kManifoldAhead = 4;
  if (!dispatching || dispatching->size() == 0) return;
  const btBroadphasePair* first = &(*dispatching)[0];
  const uintptr_t offset = reinterpret_cast<uintptr_t>(&pair) - reinterpret_cast<uintptr_t>(first);
  const size_t at = offset / sizeof(btBroadphasePair), size = static_cast<size_t>(dispatching->size());
  if (offset % sizeof(btBroadphasePair) != 0 || at >= size) return;  // not one of the array's pairs
  if (at + kAlgorithmAhead < size)
    if (const btCollisionAlgorithm* a = first[at + kAlgorithmAhead].m_algorithm) {
      engine::Prefetch(a);
      engine::Prefetch(reinterpret_cast<const char*>(a) + 64);
    }
  if (at + kManifoldAhead < size)
    if (btCollisionAlgorithm* a = first[at + kManifoldAhead].m_algorithm) {
      aheadScratch.resize(0);
      a->getAllContactManifolds(aheadScratch);
      // the thresholds and the point count, read first, lie after the points
      for (int i = 0; i < aheadScratch.size(); ++i)
        engine::Prefetch(reinterpret_cast<const char*>(&aheadScratch[i]->getContactPoint(0)) +
                         MANIFOLD_CACHE_SIZE * sizeof(btManifoldPoint));
    }
}

}  // namespace engine::physics_detail
