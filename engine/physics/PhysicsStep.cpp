#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Prefetch.h"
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

namespace {
// How many bodies ahead a pass over all bodies asks for a record, and for what the record points at.
constexpr size_t kPrefetchRecordAhead = 8;
constexpr size_t kPrefetchBodyAhead = 4;
constexpr size_t kPrefetchColliderAhead = 2;

// Asks for the lines a pose write-back reads and writes: Bullet's pose and activation state of the
// body, the transform's local pose and stamp, the record's collider list.
void PrefetchBody(const BodyRec& b) {
  if (const btRigidBody* body = b.body.get()) {
    // the world pose, then the activation state (a few lines on in Bullet's layout)
    const char* pose = reinterpret_cast<const char*>(&body->getWorldTransform());
    engine::Prefetch(pose);
    engine::Prefetch(pose + 63);
    engine::Prefetch(reinterpret_cast<const char*>(body) + kBulletActivationLine);
  }
  if (const Transform* t = b.transform) {
    const void* pose[3];
    const int count = t->LocalPoseAddresses(pose);
    for (int k = 0; k < count; ++k) engine::PrefetchForWrite(pose[k]);
  }
  if (!b.colliders.empty()) engine::Prefetch(b.colliders.data());
}

// The same for the sync before a step: the transform's stamp, the collider list and the velocity
// the step starts from.
void PrefetchSync(const BodyRec& b) {
  if (b.transform) {
    const void* pose[3];
    const int count = b.transform->LocalPoseAddresses(pose);
    engine::Prefetch(pose[count - 1]);
  }
  if (!b.colliders.empty()) engine::Prefetch(b.colliders.data());
  if (const btRigidBody* body = b.body.get()) engine::Prefetch(&body->getLinearVelocity());
}
}  // namespace

// ---- sync ---------------------------------------------------------------------------------------

void PhysicsWorld::Sync(bool forQuery) {
  for (int pass = 0; pass < 4; ++pass) {
    if (structureDirty_) RebuildDirty();
    const size_t n = bodies_.size();
    for (size_t i = 0; i < n; ++i) {
      if (i + kPrefetchRecordAhead < n) engine::Prefetch(bodies_[i + kPrefetchRecordAhead].get());
      if (i + kPrefetchBodyAhead < n) PrefetchSync(*bodies_[i + kPrefetchBodyAhead]);
      SyncBody(*bodies_[i], forQuery);
    }
    for (auto& c : colliders_)
      if (!c->owner) SyncStatic(*c, forQuery);
    if (!reparented_.empty() || !reparentedBodies_.empty()) ProcessReparented();
    if (!structureDirty_) break;
  }
  if (depthsDirty_) RecomputeDepths();
  if (forQuery && aabbsStale_) {
    bt_->world.updateAabbs();
    aabbsStale_ = false;
  }
}

void PhysicsWorld::SyncBody(BodyRec& b, bool forQuery) {
  const Transform& t = *b.transform;
  const uint64_t v = t.Version();
  const bool moved = v != b.version;
  if (moved) {
    b.version = v;
    if (t.Parent() != b.parent || &RootOf(t) != b.root) reparentedBodies_.push_back(&b);
  }
  bool triggersMoved = false;
  for (ColliderRec* c : b.colliders) {
    const Transform& ct = *c->transform;
    const uint64_t cv = &ct == &t ? v : ct.Version();
    if (cv == c->version) continue;
    c->version = cv;
    if (&ct != &t && (ct.Parent() != c->parent || &RootOf(ct) != c->root)) {
      reparented_.push_back(c);
      continue;
    }
    if (!NearlyEqual(glm::abs(ct.LossyScale()), c->scale)) {
      c->shapeDirty = true;
      structureDirty_ = true;
      continue;
    }
    if (&ct == &t) continue;
    const btTransform local = PoseOf(t).inverse() * ShapePose(*c->collider);
    if (NearlyEqual(local, c->local)) continue;
    c->local = local;
    if (c->trigger) {
      triggersMoved = true;
    } else {
      b.shapeDirty = true;
      structureDirty_ = true;
    }
  }
  if (!b.inWorld || b.shapeDirty) return;
  btRigidBody& body = *b.body;
  if (!forQuery) b.velocityBeforeStep = ToVec(body.getLinearVelocity());
  const bool hasMove = b.kinematic && (b.hasMovePosition || b.hasMoveRotation);
  if (moved) {
    const btTransform w = PoseOf(t) * b.offset;
    body.setWorldTransform(w);
    body.setInterpolationWorldTransform(w);
    if (!b.kinematic) body.activate();
    if (forQuery && !hasMove) bt_->world.updateSingleAabb(&body);
  }
  if (hasMove) {
    // the interpolation pose stays: the step turns the move into a velocity
    btTransform pose = body.getWorldTransform() * b.offsetInv;
    if (b.hasMovePosition) pose.setOrigin(ToBt(b.movePosition));
    if (b.hasMoveRotation) pose.setRotation(ToBt(b.moveRotation));
    body.setWorldTransform(pose * b.offset);
    if (forQuery) bt_->world.updateSingleAabb(&body);
  }
  if (moved || triggersMoved || hasMove) PlaceTriggers(b, forQuery);
}

void PhysicsWorld::SyncStatic(ColliderRec& c, bool forQuery) {
  (void)forQuery;  // static objects never take part in Bullet's own box updates
  const Transform& t = *c.transform;
  const uint64_t v = t.Version();
  if (v == c.version) return;
  c.version = v;
  if (t.Parent() != c.parent || &RootOf(t) != c.root) {
    reparented_.push_back(&c);
    return;
  }
  if (!NearlyEqual(glm::abs(t.LossyScale()), c.scale)) {
    c.shapeDirty = true;
    structureDirty_ = true;
    return;
  }
  if (!c.object || !c.inWorld) return;
  WakeBodiesAround(c);  // where it was
  c.object->setWorldTransform(ShapePose(*c.collider));
  bt_->world.updateSingleAabb(c.object.get());
  WakeBodiesAround(c);  // where it is
}

void PhysicsWorld::WakeBodiesAround(const ColliderRec& c) {
  // Bullet never wakes a sleeping body for a static object that moves or goes away
  if (!c.object || !c.inWorld) return;
  struct Waker : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
      const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      if (o->getUserIndex() == kBodyObject) {
        auto* b = static_cast<BodyRec*>(o->getUserPointer());
        if (!b->kinematic && !b->body->isActive()) b->body->activate();
      }
      return true;
    }
  } waker;
  btVector3 lo, hi;
  c.object->getCollisionShape()->getAabb(c.object->getWorldTransform(), lo, hi);
  bt_->broadphase.aabbTest(lo, hi, waker);
}

void PhysicsWorld::ProcessReparented() {
  for (size_t i = 0; i < reparented_.size(); ++i) {
    ColliderRec& c = *reparented_[i];
    const Transform& t = c.collider->GetTransform();
    if (t.Parent() == c.parent && &RootOf(t) == c.root) continue;  // seen twice
    c.parent = t.Parent();
    c.root = &RootOf(t);
    c.version = 0;
    BodyRec* owner = FindOwner(*c.collider);
    if (owner != c.owner) {
      Detach(c);
      Attach(c, owner);
      EnsureOwnObject(c);
    } else if (c.owner && !c.trigger) {
      RemoveBodyFromBullet(*c.owner);
      c.owner->shapeDirty = true;
    }
    structureDirty_ = true;
  }
  reparented_.clear();
  for (BodyRec* b : reparentedBodies_) {
    const Transform& t = b->rb->GetTransform();
    b->parent = t.Parent();
    b->root = &RootOf(t);
    depthsDirty_ = true;
  }
  reparentedBodies_.clear();
}

void PhysicsWorld::PlaceTriggers(BodyRec& b, bool forQuery) {
  if (b.colliders.size() == b.solids.size()) return;  // no trigger on the body
  bool any = false;
  btTransform objPose;
  for (ColliderRec* c : b.colliders) {
    if (!c->trigger || !c->object) continue;
    if (!any) {
      objPose = b.body->getWorldTransform() * b.offsetInv;
      any = true;
    }
    c->object->setWorldTransform(objPose * c->local);
    if (forQuery && c->inWorld) bt_->world.updateSingleAabb(c->object.get());
  }
}

// ---- step ---------------------------------------------------------------------------------------

void PhysicsWorld::FixedStep(World&, float dt) {
  if (!(dt > 0)) return;
  if (dt != stepDt_) {
    stepDt_ = dt;
    for (auto& b : bodies_) ApplyDamping(*b);
  }
  Sync(false);
  bt_->dispatcher.BeginStep();
  bt_->world.stepSimulation(dt, 0, dt);
  aabbsStale_ = true;
  WriteBack();
  GatherContacts();
  DeliverEvents();
}

void PhysicsWorld::WriteBack() {
  // Bodies at depth 0 have no body above them, so no write of this pass moves their parents: the
  // parent's side of the write is worked out once for a run of bodies under the same parent.
  Transform::ParentSpace space;
  bool spaceKnown = false;
  const auto write = [this, &space, &spaceKnown](BodyRec& b, bool shareParent) {
    if (!b.inWorld) return;
    Transform& t = *b.transform;
    if (b.kinematic) {
      if (!b.hasMovePosition && !b.hasMoveRotation) return;
      if (b.hasMovePosition) t.SetPosition(b.movePosition);
      if (b.hasMoveRotation) t.SetRotation(b.moveRotation);
      b.hasMovePosition = b.hasMoveRotation = false;
      RecordVersions(b);
      return;
    }
    if (!b.body->isActive()) return;
    const btTransform pose = b.body->getWorldTransform() * b.offsetInv;
    if (shareParent) {
      if (!spaceKnown || space.parent != t.Parent()) {
        space = Transform::SpaceOf(t.Parent());
        spaceKnown = true;
      }
      t.SetPositionAndRotation(ToVec(pose.getOrigin()), ToQuat(pose.getRotation()), space);
    } else {
      t.SetPositionAndRotation(ToVec(pose.getOrigin()), ToQuat(pose.getRotation()));
    }
    RecordVersions(b);
    PlaceTriggers(b, false);
  };
  // the records, Bullet's bodies and the transforms of a crowd are scattered: they are asked for a
  // few bodies ahead, so that the cold reads overlap
  const size_t n = bodies_.size();
  for (size_t i = 0; i < n; ++i) {
    if (i + kPrefetchRecordAhead < n) engine::Prefetch(bodies_[i + kPrefetchRecordAhead].get());
    if (i + kPrefetchBodyAhead < n) PrefetchBody(*bodies_[i + kPrefetchBodyAhead]);
    if (i + kPrefetchColliderAhead < n)
      for (const ColliderRec* c : bodies_[i + kPrefetchColliderAhead]->colliders)
        engine::Prefetch(&c->transform);
    BodyRec& b = *bodies_[i];
    if (b.depth == 0) write(b, true);
  }
  // bodies below other bodies after their parents, so that each ends where its simulation put it
  for (BodyRec* b : nested_) write(*b, false);
}

void PhysicsWorld::RecordVersions(BodyRec& b) {
  const Transform& t = *b.transform;
  b.version = t.Version();
  for (ColliderRec* c : b.colliders) c->version = c->transform == &t ? b.version : c->transform->Version();
}

}  // namespace engine
