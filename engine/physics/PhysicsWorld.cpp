#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Project.h"

namespace engine {

using namespace physics_detail;

namespace {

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

Side SideOf(const btCollisionObject* o) {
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
ColliderRec* ColliderOfObject(const btCollisionObject* o, int childIndex) {
  if (o->getUserIndex() == kColliderObject) return static_cast<ColliderRec*>(o->getUserPointer());
  if (o->getUserIndex() != kBodyObject) return nullptr;
  const auto* b = static_cast<const BodyRec*>(o->getUserPointer());
  if (b->solids.empty()) return nullptr;
  if (!b->compound) return b->solids.front();
  if (childIndex < 0 || childIndex >= static_cast<int>(b->solids.size())) return nullptr;
  return b->solids[static_cast<size_t>(childIndex)];
}

const Transform& RootOf(const Transform& t) {
  const Transform* r = &t;
  while (r->Parent()) r = r->Parent();
  return *r;
}

btTransform PoseOf(const Transform& t) {
  return btTransform(ToBt(t.Rotation()), ToBt(t.Position()));
}

// The shape's frame in the world: the object's rotation, the origin at the collider's centre.
btTransform ShapePose(const Collider& c) {
  const Transform& t = c.GetTransform();
  return btTransform(ToBt(t.Rotation()), ToBt(t.TransformPoint(c.Center())));
}

bool NearlyEqual(const btTransform& a, const btTransform& b) {
  if ((a.getOrigin() - b.getOrigin()).length2() > 1e-12f) return false;
  for (int i = 0; i < 3; ++i)
    if ((a.getBasis()[i] - b.getBasis()[i]).length2() > 1e-12f) return false;
  return true;
}

bool NearlyEqual(const Vec3& a, const Vec3& b) {
  const Vec3 d = glm::abs(a - b);
  return d.x <= 1e-6f && d.y <= 1e-6f && d.z <= 1e-6f;
}

std::unique_ptr<btCollisionShape> MakeShape(const Collider& c, const Vec3& scale) {
  switch (c.Shape()) {
    case ColliderShape::Box: {
      const auto& box = static_cast<const BoxCollider&>(c);
      const Vec3 half = glm::max(glm::abs(box.Size()) * 0.5f * scale, Vec3(kMinExtent));
      auto shape = std::make_unique<btBoxShape>(ToBt(half));
      shape->setMargin(std::min(0.04f, 0.5f * std::min({half.x, half.y, half.z})));
      return shape;
    }
    case ColliderShape::Sphere: {
      const auto& sphere = static_cast<const SphereCollider&>(c);
      const float r = std::fabs(sphere.Radius()) * std::max({scale.x, scale.y, scale.z});
      return std::make_unique<btSphereShape>(std::max(r, kMinExtent));
    }
    case ColliderShape::Capsule: {
      const auto& capsule = static_cast<const CapsuleCollider&>(c);
      const float r = std::max(capsule.ScaledRadius(), kMinExtent);
      const float segment = 2.0f * capsule.ScaledHalfSegment();
      if (segment < kMinExtent) return std::make_unique<btSphereShape>(r);
      switch (capsule.Direction()) {
        case CapsuleDirection::X:
          return std::make_unique<btCapsuleShapeX>(r, segment);
        case CapsuleDirection::Y:
          return std::make_unique<btCapsuleShape>(r, segment);
        case CapsuleDirection::Z:
          return std::make_unique<btCapsuleShapeZ>(r, segment);
      }
      break;
    }
  }
  return std::make_unique<btSphereShape>(kMinExtent);
}

// Exact test of a sphere (world centre, radius) against a shape at a pose.
bool SphereTouches(const btCollisionShape& shape, const btTransform& pose, const btVector3& center,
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
void InsertById(std::vector<T*>& list, T* item) {
  auto it =
      std::lower_bound(list.begin(), list.end(), item, [](const T* a, const T* b) { return a->id < b->id; });
  list.insert(it, item);
}

template <class T>
void EraseItem(std::vector<T*>& list, T* item) {
  auto it = std::find(list.begin(), list.end(), item);
  if (it != list.end()) list.erase(it);
}

Vec3 VelocityOf(const ColliderRec& c) {
  return c.owner ? ToVec(c.owner->body->getLinearVelocity()) : Vec3(0.0f);
}

// Velocity as the last step began: a new contact reports how the two met, not how the solver left them.
Vec3 VelocityBeforeStep(const ColliderRec& c) {
  return c.owner ? c.owner->velocityBeforeStep : Vec3(0.0f);
}

}  // namespace

bool Bullet::Filter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  if ((p0->m_collisionFilterGroup & p1->m_collisionFilterMask) == 0 ||
      (p1->m_collisionFilterGroup & p0->m_collisionFilterMask) == 0)
    return false;
  const Side a = SideOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
  const Side b = SideOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
  if (!a.valid || !b.valid) return false;
  if (!a.body && !b.body) return false;  // static against static never meets
  if (a.body == b.body) return false;    // parts of one body
  if (a.trigger || b.trigger) return true;
  return (a.body && !a.body->kinematic) || (b.body && !b.body->kinematic);
}

// ---- life ---------------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(World& world) : world_(world), bt_(std::make_unique<Bullet>()) {
  bt_->world.setGravity(ToBt(gravity_));
  bt_->world.setForceUpdateAllAabbs(false);
  bt_->broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&bt_->filter);
  stepDt_ = world.GetTime().fixedDeltaTime > 0 ? world.GetTime().fixedDeltaTime : 0.02f;
}

PhysicsWorld::~PhysicsWorld() {
  for (auto& b : bodies_) {
    RemoveBodyFromBullet(*b);
    b->rb->rec_ = nullptr;
    b->rb->physics_ = nullptr;
  }
  for (auto& c : colliders_) {
    RemoveObjectFromBullet(*c);
    c->collider->rec_ = nullptr;
    c->collider->physics_ = nullptr;
  }
  contacts_.clear();
  nested_.clear();
  bodies_.clear();
  colliders_.clear();
}

PhysicsWorld& PhysicsWorld::Of(World& world) {
  if (auto* p = world.GetSystem<PhysicsWorld>()) return *p;
  return world.AddSystem<PhysicsWorld>(world);
}

void PhysicsWorld::SetGravity(const Vec3& gravity) {
  gravity_ = gravity;
  bt_->world.setGravity(ToBt(gravity));
  for (auto& b : bodies_) {
    if (b->shapeDirty || b->kinematic) continue;
    b->body->setGravity(b->rb->useGravity_ ? ToBt(gravity) : btVector3(0, 0, 0));
    b->body->activate();
  }
}

size_t PhysicsWorld::ContactCount() const {
  return contacts_.size();
}

int PhysicsWorld::GroupOf(int layer) const {
  return static_cast<int>(1u << (static_cast<uint32_t>(layer) & 31u));
}

int PhysicsWorld::MaskOf(int layer) const {
  return static_cast<int>(world_.GetProject().CollisionMask(layer));
}

// ---- registration -------------------------------------------------------------------------------

PhysicsWorld::BodyRec* PhysicsWorld::RegisteredBodyOn(const GameObject& go) const {
  for (const auto& comp : go.Components())
    if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()))
      if (rb->rec_ && rb->physics_ == this) return rb->rec_;
  return nullptr;
}

PhysicsWorld::BodyRec* PhysicsWorld::FindOwner(const Collider& c) const {
  for (const Transform* t = &c.GetTransform(); t; t = t->Parent())
    if (BodyRec* b = RegisteredBodyOn(t->GetGameObject())) return b;
  return nullptr;
}

void PhysicsWorld::AddBody(Rigidbody& rb) {
  if (rb.rec_) return;
  auto rec = std::make_unique<BodyRec>();
  BodyRec& b = *rec;
  b.rb = &rb;
  b.id = rb.InstanceId();
  b.kinematic = rb.isKinematic_;
  btRigidBody::btRigidBodyConstructionInfo info(rb.mass_, nullptr, &bt_->emptyShape, btVector3(1, 1, 1));
  b.body = std::make_unique<btRigidBody>(info);
  b.body->setUserIndex(kBodyObject);
  b.body->setUserPointer(&b);
  b.body->setFlags(b.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  b.body->setSleepingThresholds(0.05f, 0.05f);
  b.body->setLinearVelocity(ToBt(rb.velocity_));
  b.body->setAngularVelocity(ToBt(rb.angularVelocity_));
  ApplyMotionSettings(b);
  const Transform& t = rb.GetTransform();
  b.parent = t.Parent();
  b.root = &RootOf(t);
  b.slot = bodies_.size();
  rb.rec_ = &b;
  bodies_.push_back(std::move(rec));

  // colliders below now belong to this body where it is the nearest one
  scratchColliders_.clear();
  rb.GetGameObject().GetComponentsInChildren(scratchColliders_, false);
  for (Collider* c : scratchColliders_) {
    if (!c->rec_ || c->physics_ != this) continue;
    ColliderRec& cr = *c->rec_;
    BodyRec* owner = FindOwner(*c);
    if (owner == cr.owner) continue;
    Detach(cr);
    Attach(cr, owner);
    EnsureOwnObject(cr);
  }
  b.shapeDirty = true;
  structureDirty_ = true;
  depthsDirty_ = true;
}

void PhysicsWorld::RemoveBody(Rigidbody& rb) {
  BodyRec* b = rb.rec_;
  if (!b) return;
  if (!b->kinematic) {
    rb.velocity_ = ToVec(b->body->getLinearVelocity());
    rb.angularVelocity_ = ToVec(b->body->getAngularVelocity());
  }
  rb.rec_ = nullptr;  // FindOwner skips it from here on
  RemoveBodyFromBullet(*b);
  const std::vector<ColliderRec*> colliders = b->colliders;
  for (ColliderRec* c : colliders) Detach(*c);
  for (ColliderRec* c : colliders) {
    Attach(*c, FindOwner(*c->collider));
    EnsureOwnObject(*c);
  }
  EraseItem(nested_, b);
  EraseItem(reparentedBodies_, b);
  const size_t slot = b->slot;
  if (slot + 1 != bodies_.size()) {
    bodies_[slot] = std::move(bodies_.back());
    bodies_[slot]->slot = slot;
  }
  bodies_.pop_back();
  structureDirty_ = true;
  depthsDirty_ = true;
}

void PhysicsWorld::BodySettingsChanged(Rigidbody& rb) {
  BodyRec* b = rb.rec_;
  if (!b) return;
  if (b->shapeDirty)
    ApplyMotionSettings(*b);  // mass and inertia wait for the shape
  else
    ApplyBodyState(*b);
}

void PhysicsWorld::EnsureBuilt(Rigidbody& rb) {
  if (rb.rec_ && rb.rec_->shapeDirty) RebuildDirty();
}

void PhysicsWorld::BodyKinematicChanged(Rigidbody& rb) {
  BodyRec* b = rb.rec_;
  if (!b) return;
  RemoveBodyFromBullet(*b);
  b->kinematic = rb.isKinematic_;
  b->hasMovePosition = b->hasMoveRotation = false;
  b->body->setLinearVelocity(btVector3(0, 0, 0));
  b->body->setAngularVelocity(btVector3(0, 0, 0));
  b->shapeDirty = true;
  structureDirty_ = true;
}

void PhysicsWorld::AddCollider(Collider& c) {
  if (c.rec_) return;
  auto rec = std::make_unique<ColliderRec>();
  ColliderRec& r = *rec;
  r.collider = &c;
  r.id = c.InstanceId();
  r.layer = c.GetGameObject().Layer();
  r.trigger = c.isTrigger_;
  const Transform& t = c.GetTransform();
  r.parent = t.Parent();
  r.root = &RootOf(t);
  r.slot = colliders_.size();
  c.rec_ = &r;
  colliders_.push_back(std::move(rec));
  Attach(r, FindOwner(c));
  EnsureOwnObject(r);
  r.shapeDirty = true;
  structureDirty_ = true;
}

void PhysicsWorld::RemoveCollider(Collider& c, bool notify) {
  ColliderRec* rec = c.rec_;
  if (!rec) return;
  std::vector<PendingEvent> exits;
  EndContacts([rec](const ContactPair& p) { return p.a == rec || p.b == rec; }, exits);
  if (!rec->owner) WakeBodiesAround(*rec);
  Detach(*rec);
  RemoveObjectFromBullet(*rec);
  EraseItem(reparented_, rec);
  c.rec_ = nullptr;
  const size_t slot = rec->slot;
  if (slot + 1 != colliders_.size()) {
    colliders_[slot] = std::move(colliders_.back());
    colliders_[slot]->slot = slot;
  }
  colliders_.pop_back();  // frees rec
  if (notify) DeliverExits(exits);
}

void PhysicsWorld::ColliderShapeChanged(Collider& c) {
  if (!c.rec_) return;
  c.rec_->shapeDirty = true;
  structureDirty_ = true;
}

Rigidbody* PhysicsWorld::AttachedBody(Collider& c) {
  ColliderRec* rec = c.rec_;
  if (!rec) return nullptr;
  const Transform& t = c.GetTransform();
  if (t.Parent() != rec->parent || &RootOf(t) != rec->root) {
    reparented_.push_back(rec);
    ProcessReparented();
  }
  return rec->owner ? rec->owner->rb : nullptr;
}

void PhysicsWorld::Attach(ColliderRec& c, BodyRec* owner) {
  c.owner = owner;
  c.childIndex = -1;
  c.version = 0;
  if (owner) {
    InsertById(owner->colliders, &c);
    if (!c.trigger) {
      RemoveBodyFromBullet(*owner);
      InsertById(owner->solids, &c);
      owner->shapeDirty = true;
    }
  }
  structureDirty_ = true;
}

void PhysicsWorld::Detach(ColliderRec& c) {
  if (BodyRec* o = c.owner) {
    EraseItem(o->colliders, &c);
    if (!c.trigger) {
      RemoveBodyFromBullet(*o);
      EraseItem(o->solids, &c);
      o->shapeDirty = true;
    }
  }
  c.owner = nullptr;
  c.childIndex = -1;
  structureDirty_ = true;
}

void PhysicsWorld::EnsureOwnObject(ColliderRec& c) {
  // the ownership changed: pairs are found again with the new owner
  RemoveObjectFromBullet(c);
  const bool needsObject = !c.owner || c.trigger;
  if (!needsObject) {
    c.object.reset();
    return;
  }
  if (!c.object) {
    c.object = std::make_unique<btCollisionObject>();
    c.object->setUserIndex(kColliderObject);
    c.object->setUserPointer(&c);
  }
  int flags = c.owner ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  c.object->setCollisionFlags(flags);
  c.object->forceActivationState(c.owner ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
  if (c.shape) c.object->setCollisionShape(c.shape.get());
  c.version = 0;
  structureDirty_ = true;
}

void PhysicsWorld::AddBodyToBullet(BodyRec& b) {
  if (b.inWorld) return;
  bt_->world.addRigidBody(b.body.get(), b.group, b.mask);
  b.inWorld = true;
}

void PhysicsWorld::RemoveBodyFromBullet(BodyRec& b) {
  if (!b.inWorld) return;
  bt_->world.removeRigidBody(b.body.get());
  b.inWorld = false;
}

void PhysicsWorld::AddObjectToBullet(ColliderRec& c) {
  if (c.inWorld || !c.object || !c.shape) return;
  bt_->world.addCollisionObject(c.object.get(), GroupOf(c.layer), MaskOf(c.layer));
  c.inWorld = true;
}

void PhysicsWorld::RemoveObjectFromBullet(ColliderRec& c) {
  if (!c.inWorld) return;
  bt_->world.removeCollisionObject(c.object.get());
  c.inWorld = false;
}

// ---- building -----------------------------------------------------------------------------------

void PhysicsWorld::RebuildDirty() {
  structureDirty_ = false;
  for (auto& c : colliders_)
    if (c->shapeDirty) RebuildColliderShape(*c);
  for (auto& b : bodies_)
    if (b->shapeDirty) RebuildBody(*b);
  for (auto& cp : colliders_) {
    ColliderRec& c = *cp;
    if (!c.object || c.inWorld || !c.shape) continue;
    const btTransform pose = ShapePose(*c.collider);
    if (c.owner) c.local = PoseOf(c.owner->rb->GetTransform()).inverse() * pose;
    c.object->setWorldTransform(pose);
    RecordColliderVersion(c);
    AddObjectToBullet(c);
  }
  if (depthsDirty_) RecomputeDepths();
}

void PhysicsWorld::RebuildColliderShape(ColliderRec& c) {
  RemoveObjectFromBullet(c);
  if (c.owner && !c.trigger) {
    RemoveBodyFromBullet(*c.owner);
    c.owner->shapeDirty = true;
  }
  c.scale = glm::abs(c.collider->GetTransform().LossyScale());
  c.shape = MakeShape(*c.collider, c.scale);
  if (c.object) c.object->setCollisionShape(c.shape.get());
  c.shapeDirty = false;
}

void PhysicsWorld::RebuildBody(BodyRec& b) {
  RemoveBodyFromBullet(b);
  const Transform& t = b.rb->GetTransform();
  const btTransform objPose = PoseOf(t);
  const btTransform toObject = objPose.inverse();
  for (ColliderRec* c : b.colliders) {
    c->local = toObject * ShapePose(*c->collider);
    RecordColliderVersion(*c);
  }
  btCollisionShape* shape = &bt_->emptyShape;
  b.offset.setIdentity();
  b.group = 0;
  b.mask = 0;
  if (b.solids.size() == 1) {
    ColliderRec& only = *b.solids.front();
    shape = only.shape.get();
    b.offset = only.local;
    only.childIndex = -1;
  } else if (b.solids.size() > 1) {
    auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.solids.size()));
    for (size_t i = 0; i < b.solids.size(); ++i) {
      compound->addChildShape(b.solids[i]->local, b.solids[i]->shape.get());
      b.solids[i]->childIndex = static_cast<int>(i);
    }
    shape = compound.get();
    b.body->setCollisionShape(shape);
    b.compound = std::move(compound);
  } else {
    b.body->setCollisionShape(shape);
    b.compound.reset();
  }
  for (ColliderRec* s : b.solids) {
    b.group |= GroupOf(s->layer);
    b.mask |= MaskOf(s->layer);
  }
  b.offsetInv = b.offset.inverse();
  b.body->setCollisionShape(shape);
  b.shapeDirty = false;
  ApplyBodyState(b);
  const btTransform w = objPose * b.offset;
  b.body->setWorldTransform(w);
  b.body->setInterpolationWorldTransform(w);
  b.body->updateInertiaTensor();
  b.version = t.Version();
  if (t.Parent() != b.parent || &RootOf(t) != b.root) reparentedBodies_.push_back(&b);
  AddBodyToBullet(b);
  PlaceTriggers(b, false);
}

void PhysicsWorld::RecordColliderVersion(ColliderRec& c) {
  const Transform& t = c.collider->GetTransform();
  c.version = t.Version();
  // a re-parenting since the collider joined may change its owner
  if (t.Parent() != c.parent || &RootOf(t) != c.root) reparented_.push_back(&c);
}

void PhysicsWorld::ApplyBodyState(BodyRec& b) {
  btRigidBody& body = *b.body;
  const Rigidbody& rb = *b.rb;
  b.kinematic = rb.isKinematic_;
  int flags = body.getCollisionFlags() &
              ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
  if (b.kinematic) {
    body.setMassProps(0, btVector3(0, 0, 0));
    body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    body.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    btVector3 inertia(1, 1, 1);
    if (b.solids.empty())
      inertia *= 0.1f * rb.mass_;
    else
      body.getCollisionShape()->calculateLocalInertia(rb.mass_, inertia);
    body.setMassProps(rb.mass_, inertia);
    body.setCollisionFlags(flags);
    if (body.getActivationState() == DISABLE_DEACTIVATION)
      body.forceActivationState(ACTIVE_TAG);
    else
      body.activate(true);
  }
  ApplyMotionSettings(b);
  body.updateInertiaTensor();
}

void PhysicsWorld::ApplyMotionSettings(BodyRec& b) {
  btRigidBody& body = *b.body;
  const Rigidbody& rb = *b.rb;
  const RigidbodyConstraints& c = rb.constraints_;
  body.setLinearFactor(
      btVector3(c.freezePositionX ? 0 : 1, c.freezePositionY ? 0 : 1, c.freezePositionZ ? 0 : 1));
  body.setAngularFactor(
      btVector3(c.freezeRotationX ? 0 : 1, c.freezeRotationY ? 0 : 1, c.freezeRotationZ ? 0 : 1));
  body.setGravity(rb.useGravity_ && !rb.isKinematic_ ? ToBt(gravity_) : btVector3(0, 0, 0));
  ApplyDamping(b);
}

void PhysicsWorld::ApplyDamping(BodyRec& b) {
  // drag d shrinks the velocity by 1 / (1 + d dt) per step; Bullet scales it by (1 - damping)^dt
  const auto damping = [this](float drag) {
    if (drag <= 0) return 0.0f;
    const float perStep = 1.0f / (1.0f + drag * stepDt_);
    return std::clamp(1.0f - std::pow(perStep, 1.0f / stepDt_), 0.0f, 1.0f);
  };
  b.body->setDamping(damping(b.rb->drag_), damping(b.rb->angularDrag_));
}

void PhysicsWorld::RecomputeDepths() {
  depthsDirty_ = false;
  nested_.clear();
  for (auto& b : bodies_) {
    int depth = 0;
    for (const Transform* t = b->rb->GetTransform().Parent(); t; t = t->Parent())
      if (RegisteredBodyOn(t->GetGameObject())) ++depth;
    b->depth = depth;
    if (depth > 0) nested_.push_back(b.get());
  }
  std::stable_sort(nested_.begin(), nested_.end(), [](const BodyRec* a, const BodyRec* b) {
    return a->depth != b->depth ? a->depth < b->depth : a->id < b->id;
  });
}

// ---- sync ---------------------------------------------------------------------------------------

void PhysicsWorld::Sync(bool forQuery) {
  for (int pass = 0; pass < 4; ++pass) {
    if (structureDirty_) RebuildDirty();
    for (auto& b : bodies_) SyncBody(*b, forQuery);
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
  const Transform& t = b.rb->GetTransform();
  const uint64_t v = t.Version();
  const bool moved = v != b.version;
  if (moved) {
    b.version = v;
    if (t.Parent() != b.parent || &RootOf(t) != b.root) reparentedBodies_.push_back(&b);
  }
  bool triggersMoved = false;
  for (ColliderRec* c : b.colliders) {
    const Transform& ct = c->collider->GetTransform();
    const uint64_t cv = ct.Version();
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
  const Transform& t = c.collider->GetTransform();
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
  bt_->world.stepSimulation(dt, 0, dt);
  aabbsStale_ = true;
  WriteBack();
  GatherContacts();
  DeliverEvents();
}

void PhysicsWorld::WriteBack() {
  const auto write = [this](BodyRec& b) {
    if (!b.inWorld) return;
    Transform& t = b.rb->GetTransform();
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
    t.SetPositionAndRotation(ToVec(pose.getOrigin()), ToQuat(pose.getRotation()));
    RecordVersions(b);
    PlaceTriggers(b, false);
  };
  for (auto& b : bodies_)
    if (b->depth == 0) write(*b);
  // bodies below other bodies after their parents, so that each ends where its simulation put it
  for (BodyRec* b : nested_) write(*b);
}

void PhysicsWorld::RecordVersions(BodyRec& b) {
  b.version = b.rb->GetTransform().Version();
  for (ColliderRec* c : b.colliders) c->version = c->collider->GetTransform().Version();
}

// ---- contacts -----------------------------------------------------------------------------------

void PhysicsWorld::GatherContacts() {
  current_.clear();
  const Project& project = world_.GetProject();
  btCollisionDispatcher& d = bt_->dispatcher;
  const int n = d.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    const btPersistentManifold* m = d.getManifoldByIndexInternal(i);
    const int count = m->getNumContacts();
    if (count == 0) continue;
    const btManifoldPoint& first = m->getContactPoint(0);
    ColliderRec* c0 = ColliderOfObject(m->getBody0(), first.m_index0);
    ColliderRec* c1 = ColliderOfObject(m->getBody1(), first.m_index1);
    if (!c0 || !c1 || c0 == c1) continue;
    if (c0->owner && c0->owner == c1->owner) continue;
    const bool trigger = c0->trigger || c1->trigger;
    // triggers need a real overlap; solids count from Bullet's contact distance on, so that a
    // collision begins in the step in which the bodies meet
    const float limit = trigger ? 0.0f : m->getContactBreakingThreshold() + kSolidContactSlop;
    bool touching = false;
    for (int j = 0; j < count && !touching; ++j) touching = m->getContactPoint(j).getDistance() < limit;
    if (!touching || !project.LayersCollide(c0->layer, c1->layer)) continue;
    ContactPair p;
    const bool swap = c1->id < c0->id;
    p.a = swap ? c1 : c0;
    p.b = swap ? c0 : c1;
    p.idA = p.a->id;
    p.idB = p.b->id;
    p.manifold = m;
    p.aIsBody0 = !swap;
    p.trigger = trigger;
    current_.push_back(p);
  }
  std::sort(current_.begin(), current_.end());

  // compare with the contacts of the last step
  next_.clear();
  exits_.clear();
  begins_.clear();
  size_t i = 0, j = 0;
  while (i < contacts_.size() || j < current_.size()) {
    if (j == current_.size() || (i < contacts_.size() && contacts_[i] < current_[j])) {
      if (contacts_[i].delivered) FillExit(contacts_[i], exits_.emplace_back());
      ++i;
      continue;
    }
    size_t k = j + 1;
    while (k < current_.size() && current_[k].SameKey(current_[j])) ++k;
    if (i == contacts_.size() || current_[j] < contacts_[i]) {
      ContactPair p = current_[j];
      p.manifold = nullptr;
      p.delivered = false;
      next_.push_back(p);
      PendingEvent& e = begins_.emplace_back();
      FillPair(p, p.trigger ? EventKind::TriggerEnter : EventKind::CollisionEnter, e);
      e.velocityA = VelocityBeforeStep(*p.a);
      e.velocityB = VelocityBeforeStep(*p.b);
      if (!p.trigger)
        for (size_t q = j; q < k; ++q) {
          const btPersistentManifold* m = current_[q].manifold;
          for (int r = 0; r < m->getNumContacts() && e.pointCount < Collision::kMaxContacts; ++r) {
            const btManifoldPoint& mp = m->getContactPoint(r);
            ContactPoint& cp = e.points[static_cast<size_t>(e.pointCount++)];
            cp.point = ToVec((mp.getPositionWorldOnA() + mp.getPositionWorldOnB()) * 0.5f);
            // Bullet's normal points from body1 towards body0
            const Vec3 normal = ToVec(mp.m_normalWorldOnB);
            cp.normal = current_[q].aIsBody0 ? normal : -normal;
            cp.separation = mp.getDistance();
          }
        }
    } else {
      next_.push_back(contacts_[i]);
      ++i;
    }
    j = k;
  }
  contacts_.swap(next_);
}

void PhysicsWorld::FillPair(const ContactPair& p, EventKind kind, PendingEvent& e) const {
  e.kind = kind;
  e.idA = p.idA;
  e.idB = p.idB;
  e.a = p.a->collider;
  e.b = p.b->collider;
  e.bodyA = p.a->owner ? p.a->owner->rb : nullptr;
  e.bodyB = p.b->owner ? p.b->owner->rb : nullptr;
  e.pointCount = 0;
}

void PhysicsWorld::FillExit(const ContactPair& p, PendingEvent& e) const {
  FillPair(p, p.trigger ? EventKind::TriggerExit : EventKind::CollisionExit, e);
  e.velocityA = VelocityOf(*p.a);
  e.velocityB = VelocityOf(*p.b);
}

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

void PhysicsWorld::DeliverEvents() {
  for (size_t k = 0; k < exits_.size(); ++k) Deliver(exits_[k]);
  for (size_t k = 0; k < begins_.size(); ++k) {
    const PendingEvent& e = begins_[k];
    ContactPair key;
    key.idA = e.idA;
    key.idB = e.idB;
    // a handler may have ended the contact already (then neither hook runs)
    auto it = std::lower_bound(contacts_.begin(), contacts_.end(), key);
    if (it == contacts_.end() || !it->SameKey(key) || it->delivered) continue;
    it->delivered = true;
    Deliver(e);
  }
  exits_.clear();
  begins_.clear();
}

namespace {

void DeliverToObject(GameObject& target, EventKind kind, const Ref<Collider>& other,
                     const Collision& collision) {
  if (!target.IsAlive()) return;
  const Ref<GameObject> keep(&target);
  for (size_t i = 0;; ++i) {
    if (!keep || !other || !keep->IsAlive()) return;
    const auto& components = keep->Components();
    if (i >= components.size()) return;
    auto* b = dynamic_cast<Behaviour*>(components[i].get());
    if (!b || !b->IsActiveAndEnabled()) continue;
    switch (kind) {
      case EventKind::TriggerEnter:
        b->OnTriggerEnter(*other);
        break;
      case EventKind::TriggerExit:
        b->OnTriggerExit(*other);
        break;
      case EventKind::CollisionEnter:
        b->OnCollisionEnter(collision);
        break;
      case EventKind::CollisionExit:
        b->OnCollisionExit(collision);
        break;
    }
  }
}

void DeliverSide(const PendingEvent& e, bool fromB) {
  const Ref<Collider>& self = fromB ? e.b : e.a;
  const Ref<Collider>& other = fromB ? e.a : e.b;
  const Ref<Rigidbody>& selfBody = fromB ? e.bodyB : e.bodyA;
  const Ref<Rigidbody>& otherBody = fromB ? e.bodyA : e.bodyB;
  Collider* me = self.Get();
  Collider* them = other.Get();
  if (!me || !them) return;
  Collision collision;
  if (e.kind == EventKind::CollisionEnter || e.kind == EventKind::CollisionExit) {
    collision.collider = them;
    collision.rigidbody = otherBody.Get();
    collision.gameObject = &them->GetGameObject();
    collision.transform = &them->GetTransform();
    collision.relativeVelocity = fromB ? e.velocityA - e.velocityB : e.velocityB - e.velocityA;
    collision.contactCount = e.pointCount;
    for (int i = 0; i < e.pointCount; ++i) {
      const ContactPoint& src = e.points[static_cast<size_t>(i)];
      ContactPoint& dst = collision.contacts[static_cast<size_t>(i)];
      dst = src;
      if (fromB) dst.normal = -src.normal;
      dst.thisCollider = me;
      dst.otherCollider = them;
    }
  }
  GameObject* own = &me->GetGameObject();
  const Ref<GameObject> bodyObject(selfBody ? &selfBody->GetGameObject() : nullptr);
  DeliverToObject(*own, e.kind, other, collision);
  if (GameObject* bo = bodyObject.Get(); bo && self && bo != &self->GetGameObject())
    DeliverToObject(*bo, e.kind, other, collision);
}

}  // namespace

void PhysicsWorld::Deliver(const PendingEvent& e) {
  if (e.a && e.b) {
    ++deliveryDepth_;
    DeliverSide(e, false);
    DeliverSide(e, true);
    --deliveryDepth_;
  }
  if (deliveryDepth_ > 0 || deferredExits_.empty()) return;
  std::vector<PendingEvent> pending;
  pending.swap(deferredExits_);
  for (const PendingEvent& x : pending) Deliver(x);
}

void PhysicsWorld::DeliverExits(std::vector<PendingEvent>& exits) {
  if (deliveryDepth_ > 0) {
    for (PendingEvent& e : exits) deferredExits_.push_back(std::move(e));
    return;
  }
  for (const PendingEvent& e : exits) Deliver(e);
}

void PhysicsWorld::OnLayerChanged(GameObject& go) {
  bool any = false;
  for (const auto& comp : go.Components()) {
    auto* col = dynamic_cast<Collider*>(comp.get());
    if (!col || !col->rec_ || col->physics_ != this) continue;
    ColliderRec& c = *col->rec_;
    c.layer = go.Layer();
    any = true;
    RemoveObjectFromBullet(c);  // joins again with the new layer's filter
    if (c.owner && !c.trigger) {
      RemoveBodyFromBullet(*c.owner);
      c.owner->shapeDirty = true;
    }
    structureDirty_ = true;
  }
  if (!any) return;
  const Project& project = world_.GetProject();
  std::vector<PendingEvent> exits;
  EndContacts([&project](const ContactPair& p) { return !project.LayersCollide(p.a->layer, p.b->layer); },
              exits);
  DeliverExits(exits);
}

// ---- queries ------------------------------------------------------------------------------------

namespace {

struct RayCollector : btCollisionWorld::RayResultCallback {
  int layerMask = kAllLayers;
  bool hitTriggers = true;
  std::vector<RaycastHit>* all = nullptr;  // null: keep the nearest only
  std::optional<RaycastHit> nearest;
  btVector3 from, to;
  float length = 0;

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if ((proxy->m_collisionFilterGroup & layerMask) == 0) return false;
    if (!hitTriggers) {
      const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      if (o->getUserIndex() == kColliderObject &&
          static_cast<const ColliderRec*>(o->getUserPointer())->trigger)
        return false;
    }
    return true;
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    const ColliderRec* c = ColliderOfObject(r.m_collisionObject, child);
    if (!c || !LayerInMask(c->layer, layerMask) || (c->trigger && !hitTriggers)) return m_closestHitFraction;
    RaycastHit h;
    h.distance = r.m_hitFraction * length;
    h.point = ToVec(from.lerp(to, r.m_hitFraction));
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
      return m_closestHitFraction;
    }
    if (!nearest || h.distance < nearest->distance) {
      nearest = h;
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
  if (!(len > 1e-8f) || !(maxDistance > 0)) return std::nullopt;
  Sync(true);
  RayCollector cb;
  cb.layerMask = layerMask;
  cb.hitTriggers = triggers == QueryTriggers::Collide;
  cb.length = std::min(maxDistance, kMaxRayLength);
  cb.from = ToBt(origin);
  cb.to = ToBt(origin + direction / len * cb.length);
  bt_->world.rayTest(cb.from, cb.to, cb);
  return cb.nearest;
}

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
  bt_->broadphase.aabbTest(c - r, c + r, candidates);
  const bool hitTriggers = triggers == QueryTriggers::Collide;
  const auto consider = [&](const ColliderRec& rec, const btCollisionShape& shape, const btTransform& pose) {
    if (!LayerInMask(rec.layer, layerMask) || (rec.trigger && !hitTriggers)) return;
    if (SphereTouches(shape, pose, c, radius)) out.push_back(rec.collider);
  };
  for (const btCollisionObject* o : candidates.objects) {
    if (o->getUserIndex() == kColliderObject) {
      const auto& rec = *static_cast<const ColliderRec*>(o->getUserPointer());
      consider(rec, *rec.shape, o->getWorldTransform());
    } else if (o->getUserIndex() == kBodyObject) {
      const auto& b = *static_cast<const BodyRec*>(o->getUserPointer());
      for (size_t i = 0; i < b.solids.size(); ++i) {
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
