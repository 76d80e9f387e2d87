#pragma once

// Simulation records shared by the physics sources. Only engine/physics/*.cpp and the physics tests
// include this.

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/BlockPool.h"
#include "engine/physics/Collision.h"
#include "engine/physics/FilterFacts.h"
#include "engine/scene/Object.h"

namespace engine {
class Collider;
class Rigidbody;
class Transform;
}  // namespace engine

namespace engine::physics_detail {

inline btVector3 ToBt(const Vec3& v) {
  return {v.x, v.y, v.z};
}
inline Vec3 ToVec(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(const Quat& q) {
  return {q.x, q.y, q.z, q.w};
}
inline Quat ToQuat(const btQuaternion& q) {
  return {q.w(), q.x(), q.y(), q.z()};
}

// What a Bullet object's user pointer refers to.
enum UserKind : int { kNoUser = 0, kColliderObject = 1, kBodyObject = 2 };

struct BodyRec;

// Where a btRigidBody keeps its collision flags, activation state and deactivation time (one cache
// line on in Bullet's layout), for read-ahead hints only: should the layout change, a hint becomes
// useless, never wrong.
constexpr size_t kBulletActivationLine = 240;

struct ColliderRec {
  Collider* collider = nullptr;
  Transform* transform = nullptr;  // the collider's, kept at hand for the steps
  uint64_t id = 0;                 // creation order of the component
  BodyRec* owner = nullptr;
  PoolPtr<btCollisionShape> shape;  // in Bullet::shapePool
  // Own object: a static collider, or a trigger (which follows its body when it has one).
  std::unique_ptr<btCollisionObject> object;
  // Pose of the shape in the owner's object frame (owned colliders) or in the world (static ones).
  btTransform local = btTransform::getIdentity();
  Vec3 scale{1.0f};
  uint64_t version = 0;  // transform version last synced
  const Transform* parent = nullptr;
  const Transform* root = nullptr;
  int layer = 0;
  int childIndex = -1;  // index of the shape in the owner's compound
  bool trigger = false;
  bool inWorld = false;  // own object added to Bullet
  bool shapeDirty = true;
  size_t slot = 0;
};

struct BodyRec {
  Rigidbody* rb = nullptr;
  Transform* transform = nullptr;  // the body's, kept at hand for the steps
  uint64_t id = 0;
  PoolPtr<btRigidBody> body;  // in Bullet::bodyPool
  std::unique_ptr<btCompoundShape> compound;
  std::vector<ColliderRec*> colliders;  // every collider of the body, by id
  std::vector<ColliderRec*> solids;     // the non-trigger ones: the body's shapes, by id
  // Bullet's body frame in the object's frame (the single shape's pose, else identity).
  btTransform offset = btTransform::getIdentity();
  btTransform offsetInv = btTransform::getIdentity();
  uint64_t version = 0;
  const Transform* parent = nullptr;
  const Transform* root = nullptr;
  int depth = 0;  // bodies above this one
  int group = 0;
  int mask = 0;
  bool kinematic = false;
  bool inWorld = false;
  bool shapeDirty = true;
  bool hasMovePosition = false;
  bool hasMoveRotation = false;
  Vec3 movePosition{0.0f};
  Vec3 velocityBeforeStep{0.0f};
  Quat moveRotation{1, 0, 0, 0};
  size_t slot = 0;
};

struct ContactPair {
  uint64_t idA = 0, idB = 0;  // idA < idB
  ColliderRec* a = nullptr;
  ColliderRec* b = nullptr;
  const btPersistentManifold* manifold = nullptr;  // while gathering only
  bool aIsBody0 = true;
  bool trigger = false;
  bool delivered = false;  // the begin hook ran

  bool operator<(const ContactPair& o) const { return idA != o.idA ? idA < o.idA : idB < o.idB; }
  bool SameKey(const ContactPair& o) const { return idA == o.idA && idB == o.idB; }
};

enum class EventKind : int { TriggerEnter, TriggerExit, CollisionEnter, CollisionExit };

struct PendingEvent {
  EventKind kind = EventKind::TriggerEnter;
  uint64_t idA = 0, idB = 0;
  Ref<Collider> a, b;
  Ref<Rigidbody> bodyA, bodyB;
  Vec3 velocityA{0.0f}, velocityB{0.0f};
  // seen from a: normals point from b towards a
  std::array<ContactPoint, Collision::kMaxContacts> points{};
  int pointCount = 0;
};

// A pair with a trigger on one side that the cheap overlap test decided (see PhysicsTriggers.cpp):
// the two Bullet objects of a touching pair.
struct TriggerTouch {
  const btCollisionObject* a = nullptr;
  const btCollisionObject* b = nullptr;
};

// Bullet's dispatcher, with trigger pairs kept out of the full narrow phase: a pair with a trigger
// side whose shapes are plainly apart or plainly overlapping (by more than a small band) is decided
// by an exact test of the primitive shapes and gets no contact manifold; only pairs near touching
// (and compound bodies) go through Bullet's own algorithms, so every verdict is the one Bullet's
// contact points would give. Its contact manifolds and collision algorithms come from pools that
// grow with the pairs (see BlockPool; DispatcherPools.cpp), not from Bullet's fixed pools.
struct TriggerDispatcher : btCollisionDispatcher {
  explicit TriggerDispatcher(btCollisionConfiguration* config);
  // touching pairs decided this step, in the order of the pair cache
  std::vector<TriggerTouch> touches;
  // pairs decided as touching in the last step (sorted keys), kept while Bullet skips a pair whose
  // bodies both sleep, as a manifold would keep its points
  std::vector<uint64_t> touchKeys, lastTouchKeys;
  btManifoldArray scratch;
  BlockPool manifoldPool;
  BlockPool algorithmPool;
  // the pairs being dispatched, for read-ahead (null outside a dispatch and for few pairs;
  // DispatcherReadAhead.cpp)
  const btBroadphasePairArray* dispatching = nullptr;
  btManifoldArray aheadScratch;
  // Asks for what the test of the pairs some places after `pair` will read first.
  void PrefetchAhead(const btBroadphasePair& pair);
  // Starts a step's dispatch.
  void BeginStep();
  static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                           const btDispatcherInfo& info);

  void dispatchAllCollisionPairs(btOverlappingPairCache* pairCache, const btDispatcherInfo& info,
                                 btDispatcher* dispatcher) override;
  btPersistentManifold* getNewManifold(const btCollisionObject* b0, const btCollisionObject* b1) override;
  void releaseManifold(btPersistentManifold* manifold) override;
  void* allocateCollisionAlgorithm(int size) override;
  void freeCollisionAlgorithm(void* ptr) override;
};

// Bullet's own pools of contact manifolds and collision algorithms (4,096 of each by default, about
// 4 ms of page faults per world) go unused: the dispatcher's pools grow with the pairs instead.
inline btDefaultCollisionConstructionInfo CollisionPools() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = 1;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 1;
  return info;
}

// The largest of the shapes a collider is given (MakeShape): the size of a block of Bullet::shapePool.
constexpr size_t kShapeBlock = std::max({sizeof(btBoxShape), sizeof(btSphereShape), sizeof(btCapsuleShape),
                                         sizeof(btCapsuleShapeX), sizeof(btCapsuleShapeZ)});

struct Bullet {
  // before everything that may hold a block of it
  BlockPool bodyPool{sizeof(btRigidBody), 32, 512};
  BlockPool shapePool{kShapeBlock, 64, 1024};
  btDefaultCollisionConfiguration config{CollisionPools()};
  TriggerDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  btEmptyShape emptyShape;
  struct Filter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
    FilterFacts facts;
  } filter;
};

}  // namespace engine::physics_detail
