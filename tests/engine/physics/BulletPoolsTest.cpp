/*
 * Checks the fixed-size block pool on its own, then the dispatcher that draws its manifolds and
 * algorithms from such pools. The dispatcher runs beside Bullet's own on the same objects, and the
 * two must agree on thresholds and on the order of the manifold list. Whatever a dispatcher hands
 * out is given back, so its pools must end with nothing in use.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/physics/BlockPool.h"
#include "engine/physics/PhysicsInternal.h"

using namespace engine::physics_detail;

namespace {

uintptr_t At(const void* p) {
  return reinterpret_cast<uintptr_t>(p);
}

TEST(BlockPool, HandsOutAdjacentAlignedBlocksAndGrowsByChunks) {
  BlockPool pool(40, 2, 4);  // 48-byte blocks; chunks of 2, 4, 4, ...
  ASSERT_EQ(pool.BlockSize(), 48u);
  std::vector<void*> blocks;
  for (int i = 0; i < 8; ++i) blocks.push_back(pool.Allocate());
  EXPECT_EQ(pool.InUse(), 8u);
  // Eight blocks fill the chunks of 2 and 4 and take two from the next chunk of 4.
  EXPECT_EQ(pool.Chunks(), 3u);
  for (void* p : blocks) {
    EXPECT_EQ(At(p) % 16, 0u);
    EXPECT_TRUE(pool.Owns(p));
  }
  // side by side within a chunk: blocks 0-1, 2-5, 6-7
  for (int i : {1, 3, 4, 5, 7}) EXPECT_EQ(At(blocks[i]) - At(blocks[i - 1]), 48u) << i;
  int outside = 0;
  EXPECT_FALSE(pool.Owns(&outside));
  EXPECT_FALSE(pool.Owns(static_cast<char*>(blocks[1]) + 48));  // just past the first chunk
}

TEST(BlockPool, HandsOutTheLastFreedBlockFirst) {
  BlockPool pool(16, 4, 4);
  void* a = pool.Allocate();
  void* b = pool.Allocate();
  void* c = pool.Allocate();
  pool.Free(a);
  pool.Free(c);
  EXPECT_EQ(pool.InUse(), 1u);
  // Freed blocks come back in reverse order: c was freed last, so it is reused before a.
  EXPECT_EQ(pool.Allocate(), c);
  EXPECT_EQ(pool.Allocate(), a);
  void* d = pool.Allocate();  // the chunk's last fresh block
  EXPECT_NE(d, b);
  // With no freed block left, the pool goes on to the fourth place in the chunk, right after c.
  EXPECT_EQ(At(d) - At(c), 16u);
  EXPECT_EQ(pool.Chunks(), 1u);
}

// The engine's dispatcher makes and drops manifolds as Bullet's own does: the same thresholds for
// every kind of shape, and the same order of the manifold list after pairs go.
TEST(DispatcherPools, ManifoldsMatchBulletsOwnDispatcher) {
  btDefaultCollisionConfiguration config{CollisionPools()};
  btDefaultCollisionConfiguration plainConfig;
  TriggerDispatcher ours(&config);
  btCollisionDispatcher plain(&plainConfig);
  btBoxShape box(btVector3(2, 0.5f, 3));
  box.setMargin(0.02f);
  btBoxShape wall(btVector3(0.1f, 4, 4));
  btSphereShape sphere(0.3f);
  btCapsuleShape capsule(0.28f, 0.34f);
  btCompoundShape compound;
  compound.addChildShape(btTransform::getIdentity(), &sphere);
  btCollisionShape* shapes[] = {&box, &wall, &sphere, &capsule, &compound};
  // Destroyed before the shapes they point to, which are declared above.
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  for (size_t i = 0; i < std::size(shapes); ++i) {
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(shapes[i]);
    // Each object gets its own threshold, because Bullet uses the smaller of a pair's two; equal
    // values would hide a wrong choice.
    o->setContactProcessingThreshold(0.5f + static_cast<float>(i));
    objects.push_back(std::move(o));
  }
  std::vector<btPersistentManifold*> mine, theirs;
  for (size_t i = 0; i < objects.size(); ++i)
    for (size_t j = i + 1; j < objects.size(); ++j) {
      mine.push_back(ours.getNewManifold(objects[i].get(), objects[j].get()));
      theirs.push_back(plain.getNewManifold(objects[i].get(), objects[j].get()));
      EXPECT_EQ(mine.back()->getContactBreakingThreshold(), theirs.back()->getContactBreakingThreshold());
      EXPECT_EQ(mine.back()->getContactProcessingThreshold(), theirs.back()->getContactProcessingThreshold());
      EXPECT_EQ(mine.back()->getBody0(), objects[i].get());
    }
  // Bullet fills the gap of a released manifold with the last one in the list. From 0 to 9,
  // releasing 3, 0, 7 and 9 leaves 8, 1, 2, 6, 4, 5, so the order depends on each release.
  for (size_t k : {3u, 0u, 7u, 9u}) {
    ours.releaseManifold(mine[k]);
    plain.releaseManifold(theirs[k]);
  }
  ASSERT_EQ(ours.getNumManifolds(), plain.getNumManifolds());
  for (int k = 0; k < ours.getNumManifolds(); ++k) {
    const btPersistentManifold* m = ours.getManifoldByIndexInternal(k);
    const btPersistentManifold* p = plain.getManifoldByIndexInternal(k);
    // The manifolds are separate objects in each dispatcher, so they are matched by the bodies
    // they join.
    EXPECT_EQ(m->getBody0(), p->getBody0()) << k;
    EXPECT_EQ(m->getBody1(), p->getBody1()) << k;
  }
  while (ours.getNumManifolds() > 0) ours.releaseManifold(ours.getManifoldByIndexInternal(0));
  while (plain.getNumManifolds() > 0) plain.releaseManifold(plain.getManifoldByIndexInternal(0));
  EXPECT_EQ(ours.manifoldPool.InUse(), 0u);
}

TEST(DispatcherPools, AlgorithmsLargerThanABlockComeFromTheHeap) {
  btDefaultCollisionConfiguration config{CollisionPools()};
  TriggerDispatcher d(&config);
  // A request of exactly the block size still fits the pool; one byte more does not.
  const int block = static_cast<int>(d.algorithmPool.BlockSize());
  void* small = d.allocateCollisionAlgorithm(block);
  void* large = d.allocateCollisionAlgorithm(block + 1);
  EXPECT_TRUE(d.algorithmPool.Owns(small));
  EXPECT_FALSE(d.algorithmPool.Owns(large));
  // The large algorithm is not counted here, and freeing it must not lower the count either.
  EXPECT_EQ(d.algorithmPool.InUse(), 1u);
  d.freeCollisionAlgorithm(small);
  d.freeCollisionAlgorithm(large);  // back to the heap (the sanitizers check it)
  EXPECT_EQ(d.algorithmPool.InUse(), 0u);
}

}  // namespace
