/*
 * Answers ray casts and sphere overlaps against the Bullet world, and forwards the static Physics
 * calls to the PhysicsWorld of a World. A query rejects unusable input, syncs moved transforms,
 * lets Bullet find candidates, and then filters them by layer and trigger per collider, because
 * one Bullet object can stand for several colliders of a body. Lists are sorted before they are
 * returned, so the order in which Bullet visits its objects does not show.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsWorldHelpers.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Project.h"

namespace engine {

using namespace physics_detail;

// ---- queries ------------------------------------------------------------------------------------

namespace {

// Bullet asks needsCollision about an object before testing its shape, then passes hits to
// addSingleResult. With `all` set the hits are appended in the order found; otherwise the nearest
// is kept and the search range shrinks to it.
struct RayCollector : btCollisionWorld::RayResultCallback {
  int layerMask = kAllLayers;
  bool hitTriggers = true;
  std::vector<RaycastHit>* all = nullptr;  // null: keep the nearest only
  std::optional<RaycastHit> nearest;
  btVector3 from, to;
  float length = 0;

  // A coarse test by object. A body can hold solids on different layers, so addSingleResult checks
  // the layer of the collider that was hit.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if ((proxy->m_collisionFilterGroup & layerMask) == 0) return false;
    if (!hitTriggers) {
      const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      // Triggers have Bullet objects of their own, so a body's object needs no trigger test.
      if (o->getUserIndex() == kColliderObject &&
          static_cast<const ColliderRec*>(o->getUserPointer())->trigger)
        return false;
    }
    return true;
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    // For a compound shape Bullet reports the child's index in the triangle index; a single shape
    // comes without this info and gives -1.
    const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    const ColliderRec* c = ColliderOfObject(r.m_collisionObject, child);
    // Returning the unchanged fraction keeps a rejected hit from hiding one behind it.
    if (!c || !LayerInMask(c->layer, layerMask) || (c->trigger && !hitTriggers)) return m_closestHitFraction;
    RaycastHit h;
    // The fraction runs from 0 to 1 along the cast: 0.25 of a length of 50 is a distance of 12.5.
    h.distance = r.m_hitFraction * length;
    h.point = ToVec(from.lerp(to, r.m_hitFraction));
    // A normal in the object's space is only rotated into the world; the position must not be
    // added to a direction.
    const btVector3 n = normalInWorldSpace
                            ? r.m_hitNormalLocal
                            : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    h.normal = math::SafeNormalize(ToVec(n));
    h.collider = c->collider;
    h.rigidbody = c->owner ? c->owner->rb : nullptr;
    h.gameObject = &c->collider->GetGameObject();
    h.transform = &c->collider->GetTransform();
    if (all) {
      all->push_back(h);
      // m_closestHitFraction stays at its start value, so hits farther away are still reported.
      return m_closestHitFraction;
    }
    if (!nearest || h.distance < nearest->distance) {
      nearest = h;
      // Lets Bullet skip whatever lies beyond this hit in the rest of the cast.
      m_closestHitFraction = r.m_hitFraction;
      m_collisionObject = r.m_collisionObject;
    }
    return r.m_hitFraction;
  }
};

}  // namespace

std::optional<RaycastHit> PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                int layerMask, QueryTriggers triggers) {
  const float len = glm::length(direction);
  // Written as negated comparisons so that NaN is rejected too, along with a zero direction and a
  // distance of zero or less.
  if (!(len > 1e-8f) || !(maxDistance > 0)) return std::nullopt;
  Sync(true);
  RayCollector cb;
  cb.layerMask = layerMask;
  cb.hitTriggers = triggers == QueryTriggers::Collide;
  // The default distance is infinite, but Bullet needs a finite end point, so the cast stops at
  // kMaxRayLength.
  cb.length = std::min(maxDistance, kMaxRayLength);
  cb.from = ToBt(origin);
  // The direction's own length does not matter: (0,0,2) with a maxDistance of 10 ends 10 units
  // away, not 20.
  cb.to = ToBt(origin + direction / len * cb.length);
  bt_->world.rayTest(cb.from, cb.to, cb);
  return cb.nearest;
}

// Replaces the contents of out, which is left empty on unusable input. A caller can keep one
// vector across calls to reuse its storage.
void PhysicsWorld::RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance, int layerMask,
                              QueryTriggers triggers, std::vector<RaycastHit>& out) {
  out.clear();
  const float len = glm::length(direction);
  if (!(len > 1e-8f) || !(maxDistance > 0)) return;
  Sync(true);
  RayCollector cb;
  cb.layerMask = layerMask;
  cb.hitTriggers = triggers == QueryTriggers::Collide;
  cb.all = &out;
  cb.length = std::min(maxDistance, kMaxRayLength);
  cb.from = ToBt(origin);
  cb.to = ToBt(origin + direction / len * cb.length);
  bt_->world.rayTest(cb.from, cb.to, cb);
  // Hits at the same distance are ordered by instance id, so equal scenes give equal lists
  // whatever order Bullet found them in.
  std::sort(out.begin(), out.end(), [](const RaycastHit& a, const RaycastHit& b) {
    if (a.distance != b.distance) return a.distance < b.distance;
    return a.collider->InstanceId() < b.collider->InstanceId();
  });
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                 int layerMask, QueryTriggers triggers) {
  std::vector<RaycastHit> out;
  RaycastAll(origin, direction, maxDistance, layerMask, triggers, out);
  return out;
}

// Works in two stages: the broadphase gives the objects whose boxes meet the sphere's box, then
// SphereTouches tests the shapes themselves. A negative or NaN radius finds nothing, while zero
// tests a point.
void PhysicsWorld::OverlapSphere(const Vec3& center, float radius, int layerMask, QueryTriggers triggers,
                                 std::vector<Collider*>& out) {
  out.clear();
  if (!(radius >= 0)) return;
  Sync(true);
  struct Candidates : btBroadphaseAabbCallback {
    std::vector<const btCollisionObject*> objects;
    bool process(const btBroadphaseProxy* proxy) override {
      objects.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
      return true;
    }
  } candidates;
  const btVector3 c = ToBt(center);
  const btVector3 r(radius, radius, radius);
  // The box is larger than the sphere: for a radius of 1 its corner lies about 1.73 from the
  // centre. What meets just the corners is dropped by the exact test.
  bt_->broadphase.aabbTest(c - r, c + r, candidates);
  const bool hitTriggers = triggers == QueryTriggers::Collide;
  const auto consider = [&](const ColliderRec& rec, const btCollisionShape& shape, const btTransform& pose) {
    // The box test knows nothing of layers or triggers, so both are filtered here, before the
    // costlier shape test.
    if (!LayerInMask(rec.layer, layerMask) || (rec.trigger && !hitTriggers)) return;
    if (SphereTouches(shape, pose, c, radius)) out.push_back(rec.collider);
  };
  for (const btCollisionObject* o : candidates.objects) {
    if (o->getUserIndex() == kColliderObject) {
      const auto& rec = *static_cast<const ColliderRec*>(o->getUserPointer());
      consider(rec, *rec.shape, o->getWorldTransform());
    } else if (o->getUserIndex() == kBodyObject) {
      const auto& b = *static_cast<const BodyRec*>(o->getUserPointer());
      // Relies on solids and the compound's children having the same order: child i is the shape
      // of solids[i]. The solids are tested one by one, so a body can add several colliders.
      for (size_t i = 0; i < b.solids.size(); ++i) {
        // Without a compound the body carries its one shape directly, and the object's transform
        // is already the shape's pose.
        const btTransform pose =
            b.compound ? o->getWorldTransform() * b.compound->getChildTransform(static_cast<int>(i))
                       : o->getWorldTransform();
        consider(*b.solids[i], *b.solids[i]->shape, pose);
      }
    }
  }
  std::sort(out.begin(), out.end(),
            [](const Collider* a, const Collider* b) { return a->InstanceId() < b->InstanceId(); });
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vec3& center, float radius, int layerMask,
                                                   QueryTriggers triggers) {
  std::vector<Collider*> out;
  OverlapSphere(center, radius, layerMask, triggers, out);
  return out;
}

// ---- the Physics front --------------------------------------------------------------------------

std::optional<RaycastHit> Physics::Raycast(World& world, const Vec3& origin, const Vec3& direction,
                                           float maxDistance, int layerMask, QueryTriggers triggers) {
  // No sync is needed in the front: the PhysicsWorld queries do it themselves once their input has
  // passed the checks.
  return PhysicsWorld::Of(world).Raycast(origin, direction, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(World& world, const Vec3& origin, const Vec3& direction,
                                            float maxDistance, int layerMask, QueryTriggers triggers) {
  return PhysicsWorld::Of(world).RaycastAll(origin, direction, maxDistance, layerMask, triggers);
}

std::vector<Collider*> Physics::OverlapSphere(World& world, const Vec3& center, float radius, int layerMask,
                                              QueryTriggers triggers) {
  return PhysicsWorld::Of(world).OverlapSphere(center, radius, layerMask, triggers);
}

Vec3 Physics::Gravity(World& world) {
  return PhysicsWorld::Of(world).Gravity();
}

void Physics::SetGravity(World& world, const Vec3& gravity) {
  PhysicsWorld::Of(world).SetGravity(gravity);
}

void Physics::SyncTransforms(World& world) {
  PhysicsWorld::Of(world).SyncTransforms();
}

}  // namespace engine
