// The dispatcher's contact manifolds and collision algorithms in pools that grow with the pairs.
// Bullet's fixed pools are reserved and written through in full when the world is made (the 4,096
// manifolds of its default alone are about 3.5 MB), and whatever does not fit in them comes from the
// heap, wherever there is a gap among the game's objects; the narrow phase walks them pair after
// pair. Everything else is as Bullet's dispatcher does it: the same thresholds and the same order of
// the manifold list, so the simulation is the same to the bit.
#include <new>

#include "engine/physics/PhysicsInternal.h"

namespace engine::physics_detail {

btPersistentManifold* TriggerDispatcher::getNewManifold(const btCollisionObject* b0,
                                                        const btCollisionObject* b1) {
  const btScalar breaking =
      (m_dispatcherFlags & CD_USE_RELATIVE_CONTACT_BREAKING_THRESHOLD) != 0
          ? btMin(b0->getCollisionShape()->getContactBreakingThreshold(gContactBreakingThreshold),
                  b1->getCollisionShape()->getContactBreakingThreshold(gContactBreakingThreshold))
          : gContactBreakingThreshold;
  const btScalar processing = btMin(b0->getContactProcessingThreshold(), b1->getContactProcessingThreshold());
  auto* manifold = new (manifoldPool.Allocate()) btPersistentManifold(b0, b1, 0, breaking, processing);
  manifold->m_index1a = m_manifoldsPtr.size();
  m_manifoldsPtr.push_back(manifold);
  return manifold;
}

void TriggerDispatcher::releaseManifold(btPersistentManifold* manifold) {
  clearManifold(manifold);
  // the last manifold takes the place of the one that goes
  const int at = manifold->m_index1a;
  m_manifoldsPtr.swap(at, m_manifoldsPtr.size() - 1);
  m_manifoldsPtr[at]->m_index1a = at;
  m_manifoldsPtr.pop_back();
  manifold->~btPersistentManifold();
  manifoldPool.Free(manifold);
}

void* TriggerDispatcher::allocateCollisionAlgorithm(int size) {
  if (size >= 0 && static_cast<size_t>(size) <= algorithmPool.BlockSize()) return algorithmPool.Allocate();
  return btAlignedAlloc(static_cast<size_t>(size), 16);
}

void TriggerDispatcher::freeCollisionAlgorithm(void* ptr) {
  if (!ptr) return;
  if (algorithmPool.Owns(ptr))
    algorithmPool.Free(ptr);
  else
    btAlignedFree(ptr);
}

}  // namespace engine::physics_detail
