#pragma once

// Helpers shared by the physics world's sources (life and building, contacts, queries). Only
// engine/physics/*.cpp include this.

#include <memory>
#include <new>
#include <utility>
#include <vector>

#include <algorithm>
#include <cmath>
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Project.h"

namespace engine::physics_detail {

// Extra gap (metres) over Bullet's contact distance that still counts as a solid contact.
constexpr float kSolidContactSlop = 0.001f;
// Rays longer than this are cut (an infinite ray still has to end somewhere for the broadphase).
constexpr float kMaxRayLength = 1e5f;
constexpr float kMinExtent = 1e-3f;

struct Side {
  BodyRec* body = nullptr;
  bool trigger = false;
  bool valid = false;
};

inline Side SideOf(const btCollisionObject* o) {
  Side s;
  if (o->getUserIndex() == kColliderObject) {
    const auto* c = static_cast<const ColliderRec*>(o->getUserPointer());
    s.body = c->owner;
    s.trigger = c->trigger;
    s.valid = true;
  } else if (o->getUserIndex() == kBodyObject) {
    s.body = static_cast<BodyRec*>(o->getUserPointer());
    s.valid = true;
  }
  return s;
}

// The collider behind a Bullet object; childIndex picks the shape of a compound body.
inline ColliderRec* ColliderOfObject(const btCollisionObject* o, int childIndex) {
  if (o->getUserIndex() == kColliderObject) return static_cast<ColliderRec*>(o->getUserPointer());
  if (o->getUserIndex() != kBodyObject) return nullptr;
  const auto* b = static_cast<const BodyRec*>(o->getUserPointer());
  if (b->solids.empty()) return nullptr;
  if (!b->compound) return b->solids.front();
  if (childIndex < 0 || childIndex >= static_cast<int>(b->solids.size())) return nullptr;
  return b->solids[static_cast<size_t>(childIndex)];
}

inline const Transform& RootOf(const Transform& t) {
  const Transform* r = &t;
  while (r->Parent()) r = r->Parent();
  return *r;
}

inline btTransform PoseOf(const Transform& t) {
  return btTransform(ToBt(t.Rotation()), ToBt(t.Position()));
}

// The shape's frame in the world: the object's rotation, the origin at the collider's centre.
inline btTransform ShapePose(const Collider& c) {
  const Transform& t = c.GetTransform();
  return btTransform(ToBt(t.Rotation()), ToBt(t.TransformPoint(c.Center())));
}

inline bool NearlyEqual(const btTransform& a, const btTransform& b) {
  if ((a.getOrigin() - b.getOrigin()).length2() > 1e-12f) return false;
  for (int i = 0; i < 3; ++i)
    if ((a.getBasis()[i] - b.getBasis()[i]).length2() > 1e-12f) return false;
  return true;
}

inline bool NearlyEqual(const Vec3& a, const Vec3& b) {
  const Vec3 d = glm::abs(a - b);
  return d.x <= 1e-6f && d.y <= 1e-6f && d.z <= 1e-6f;
}

template <class T, class... Args>
PoolPtr<btCollisionShape> MakeInPool(BlockPool& pool, Args&&... args) {
  static_assert(sizeof(T) <= kShapeBlock);
  return PoolPtr<btCollisionShape>(new (pool.Allocate()) T(std::forward<Args>(args)...), {&pool});
}

// The collider's shape, in a block of pool (of kShapeBlock bytes).
inline PoolPtr<btCollisionShape> MakeShape(const Collider& c, const Vec3& scale, BlockPool& pool) {
  switch (c.Shape()) {
    case ColliderShape::Box: {
      const auto& box = static_cast<const BoxCollider&>(c);
      const Vec3 half = glm::max(glm::abs(box.Size()) * 0.5f * scale, Vec3(kMinExtent));
      auto shape = MakeInPool<btBoxShape>(pool, ToBt(half));
      shape->setMargin(std::min(0.04f, 0.5f * std::min({half.x, half.y, half.z})));
      return shape;
    }
    case ColliderShape::Sphere: {
      const auto& sphere = static_cast<const SphereCollider&>(c);
      const float r = std::fabs(sphere.Radius()) * std::max({scale.x, scale.y, scale.z});
      return MakeInPool<btSphereShape>(pool, std::max(r, kMinExtent));
    }
    case ColliderShape::Capsule: {
      const auto& capsule = static_cast<const CapsuleCollider&>(c);
      const float r = std::max(capsule.ScaledRadius(), kMinExtent);
      const float segment = 2.0f * capsule.ScaledHalfSegment();
      if (segment < kMinExtent) return MakeInPool<btSphereShape>(pool, r);
      switch (capsule.Direction()) {
        case CapsuleDirection::X:
          return MakeInPool<btCapsuleShapeX>(pool, r, segment);
        case CapsuleDirection::Y:
          return MakeInPool<btCapsuleShape>(pool, r, segment);
        case CapsuleDirection::Z:
          return MakeInPool<btCapsuleShapeZ>(pool, r, segment);
      }
      break;
    }
  }
  return MakeInPool<btSphereShape>(pool, kMinExtent);
}

// Exact test of a sphere (world centre, radius) against a shape at a pose.
inline bool SphereTouches(const btCollisionShape& shape, const btTransform& pose, const btVector3& center,
                          float radius) {
  const btVector3 p = pose.invXform(center);
  switch (shape.getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE: {
      const float r = radius + static_cast<const btSphereShape&>(shape).getRadius();
      return p.length2() <= r * r;
    }
    case BOX_SHAPE_PROXYTYPE: {
      const btVector3 h = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
      btVector3 q(std::clamp(p.x(), -h.x(), h.x()), std::clamp(p.y(), -h.y(), h.y()),
                  std::clamp(p.z(), -h.z(), h.z()));
      return (p - q).length2() <= radius * radius;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto& cap = static_cast<const btCapsuleShape&>(shape);
      const int up = cap.getUpAxis();
      const float hh = cap.getHalfHeight();
      btVector3 q(0, 0, 0);
      q[up] = std::clamp(p[up], -hh, hh);
      const float r = radius + cap.getRadius();
      return (p - q).length2() <= r * r;
    }
    default: {
      btVector3 lo, hi;
      shape.getAabb(pose, lo, hi);
      const btVector3 q(std::clamp(center.x(), lo.x(), hi.x()), std::clamp(center.y(), lo.y(), hi.y()),
                        std::clamp(center.z(), lo.z(), hi.z()));
      return (center - q).length2() <= radius * radius;
    }
  }
}

template <class T>
inline void InsertById(std::vector<T*>& list, T* item) {
  auto it =
      std::lower_bound(list.begin(), list.end(), item, [](const T* a, const T* b) { return a->id < b->id; });
  list.insert(it, item);
}

template <class T>
inline void EraseItem(std::vector<T*>& list, T* item) {
  auto it = std::find(list.begin(), list.end(), item);
  if (it != list.end()) list.erase(it);
}

inline Vec3 VelocityOf(const ColliderRec& c) {
  return c.owner ? ToVec(c.owner->body->getLinearVelocity()) : Vec3(0.0f);
}

// Velocity as the last step began: a new contact reports how the two met, not how the solver left them.
inline Vec3 VelocityBeforeStep(const ColliderRec& c) {
  return c.owner ? c.owner->velocityBeforeStep : Vec3(0.0f);
}

}  // namespace engine::physics_detail

namespace engine {

// Ends the contacts that match pred (exits for those already delivered); the others keep their order.
template <class Pred>
void PhysicsWorld::EndContacts(Pred pred, std::vector<PendingEvent>& exits) {
  size_t w = 0;
  for (size_t r = 0; r < contacts_.size(); ++r) {
    if (pred(contacts_[r])) {
      if (contacts_[r].delivered) FillExit(contacts_[r], exits.emplace_back());
      continue;
    }
    contacts_[w++] = contacts_[r];
  }
  contacts_.resize(w);
}

}  // namespace engine
