/*
 * Keeps a record for each rigid body and collider and mirrors them into Bullet. Adding, removing
 * or changing a component mostly marks records dirty and takes the affected objects out of Bullet;
 * RebuildDirty later makes shapes, then bodies, then the separate objects of triggers and unowned
 * colliders, and puts them back. A collider belongs to the nearest registered body at or above it,
 * so changes to bodies also hand colliders over through Detach, Attach and EnsureOwnObject, in
 * that order. The records' owner links and the broadphase facts table must agree with what is in
 * Bullet at that moment.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <new>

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

// Layers must accept each other in both directions. The table then answers from stored bits
// without touching the objects, and the slower path below applies the same rules to objects it
// does not hold. A kinematic body against a static solid has the body bit but no dynamic bit, so
// it is refused, while a trigger against that same kinematic body passes.
bool Bullet::Filter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  if ((p0->m_collisionFilterGroup & p1->m_collisionFilterMask) == 0 ||
      (p1->m_collisionFilterGroup & p0->m_collisionFilterMask) == 0)
    return false;
  const FilterFacts::Entry* e0 = facts.Find(*p0);
  const FilterFacts::Entry* e1 = facts.Find(*p1);
  if (e0 && e1) {
    const int any = e0->facts | e1->facts;
    if ((any & kFactBody) == 0) return false;  // static against static never meets
    // Two unowned colliders both have a null body, but the test above has already refused them, so
    // equality here means one real body.
    if (e0->body == e1->body) return false;    // parts of one body
    if ((any & kFactTrigger) != 0) return true;
    return (any & kFactDynamic) != 0;
  }
  // an object not in the table (a new one being added, or one whose slot another took)
  const Side a = SideOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
  const Side b = SideOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
  if (!a.valid || !b.valid) return false;
  if (!a.body && !b.body) return false;
  if (a.body == b.body) return false;
  if (a.trigger || b.trigger) return true;
  return (a.body && !a.body->kinematic) || (b.body && !b.body->kinematic);
}

// ---- life ---------------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(World& world) : world_(world), bt_(std::make_unique<Bullet>()) {
  bt_->world.setGravity(ToBt(gravity_));
  // Bullet now refreshes only the boxes of active objects, so a static object that moves needs its
  // box updated by hand.
  bt_->world.setForceUpdateAllAabbs(false);
  bt_->broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&bt_->filter);
  // ApplyDamping divides by this step, so it must be above zero even before the first FixedStep.
  stepDt_ = world.GetTime().fixedDeltaTime > 0 ? world.GetTime().fixedDeltaTime : 0.02f;
}

// Everything leaves Bullet while its objects and shapes still exist. The components may outlive
// the world, so their back pointers are cleared, and the records are freed last.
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

// The world value alone does not reach the bodies, since AddBody opts them out of world gravity.
// Dirty bodies are skipped because their rebuild reads gravity_ anyway; the others are woken, as a
// sleeping body would not start to fall.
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

// The layer wraps into 0 to 31, so 33 gives bit 1. The shift is unsigned because layer 31 lands on
// the sign bit of an int.
int PhysicsWorld::GroupOf(int layer) const {
  return static_cast<int>(1u << (static_cast<uint32_t>(layer) & 31u));
}

int PhysicsWorld::MaskOf(int layer) const {
  return static_cast<int>(world_.GetProject().CollisionMask(layer));
}

// ---- registration -------------------------------------------------------------------------------

PhysicsWorld::BodyRec* PhysicsWorld::RegisteredBodyOn(const GameObject& go) const {
  // Being on the object is not enough: a Rigidbody counts only while it has a record and belongs
  // to this world.
  for (const auto& comp : go.Components())
    if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()))
      if (rb->rec_ && rb->physics_ == this) return rb->rec_;
  return nullptr;
}

// The walk starts at the collider's own object, so a body there wins over one on a parent.
PhysicsWorld::BodyRec* PhysicsWorld::FindOwner(const Collider& c) const {
  for (const Transform* t = &c.GetTransform(); t; t = t->Parent())
    if (BodyRec* b = RegisteredBodyOn(t->GetGameObject())) return b;
  return nullptr;
}

// rb.physics_ must already point to this world, or FindOwner would pass over the new body and its
// colliders would stay where they were.
void PhysicsWorld::AddBody(Rigidbody& rb) {
  if (rb.rec_) return;
  auto rec = std::make_unique<BodyRec>();
  BodyRec& b = *rec;
  b.rb = &rb;
  b.transform = &rb.GetTransform();
  b.id = rb.InstanceId();
  b.kinematic = rb.isKinematic_;
  // The empty shape and unit inertia are placeholders; the real shape and inertia come with
  // RebuildBody.
  btRigidBody::btRigidBodyConstructionInfo info(rb.mass_, nullptr, &bt_->emptyShape, btVector3(1, 1, 1));
  // The body is constructed in pool memory, so its pointer carries a deleter that knows the pool.
  b.body = PoolPtr<btRigidBody>(new (bt_->bodyPool.Allocate()) btRigidBody(info), {&bt_->bodyPool});
  b.body->setUserIndex(kBodyObject);
  b.body->setUserPointer(&b);
  // Otherwise Bullet would overwrite the body's own gravity when it is added to the world, and
  // useGravity_ would be lost.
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
    // A collider below a nearer body keeps that owner.
    if (owner == cr.owner) continue;
    Detach(cr);
    Attach(cr, owner);
    EnsureOwnObject(cr);
  }
  // Set even when no collider came over, because the rebuild is what first adds the body to
  // Bullet.
  b.shapeDirty = true;
  structureDirty_ = true;
  depthsDirty_ = true;
}

void PhysicsWorld::RemoveBody(Rigidbody& rb) {
  BodyRec* b = rb.rec_;
  if (!b) return;
  // The simulated velocities go back to the component, so that a body registered again starts from
  // them.
  if (!b->kinematic) {
    rb.velocity_ = ToVec(b->body->getLinearVelocity());
    rb.angularVelocity_ = ToVec(b->body->getAngularVelocity());
  }
  rb.rec_ = nullptr;  // FindOwner skips it from here on
  RemoveBodyFromBullet(*b);
  // A copy, because Detach erases from b->colliders during the loop.
  const std::vector<ColliderRec*> colliders = b->colliders;
  for (ColliderRec* c : colliders) Detach(*c);
  for (ColliderRec* c : colliders) {
    Attach(*c, FindOwner(*c->collider));
    EnsureOwnObject(*c);
  }
  EraseItem(nested_, b);
  EraseItem(reparentedBodies_, b);
  // The last record fills the gap: with five bodies, removing slot 1 moves slot 4 there and
  // corrects its index. Either the move or the pop frees b, so b must not be used after this.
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

// Rebuilds everything that is dirty, not just this body, so that values depending on the shape can
// be read before the next sync.
void PhysicsWorld::EnsureBuilt(Rigidbody& rb) {
  if (rb.rec_ && rb.rec_->shapeDirty) RebuildDirty();
}

// Pending moves and velocities from the old mode are dropped. The body stays out of Bullet until
// the rebuild gives it the mass and flags of the new mode.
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
  r.transform = &c.GetTransform();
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
  // No shape exists yet; the next RebuildDirty makes it and puts the collider into Bullet.
  r.shapeDirty = true;
  structureDirty_ = true;
}

void PhysicsWorld::RemoveCollider(Collider& c, bool notify) {
  ColliderRec* rec = c.rec_;
  if (!rec) return;
  std::vector<PendingEvent> exits;
  // Contacts are ended while the record still exists, since they are matched by its pointer.
  EndContacts([rec](const ContactPair& p) { return p.a == rec || p.b == rec; }, exits);
  // Must come before the removal: the wake-up uses the object's box and does nothing once it is
  // out of the world.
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
  // Delivered last, when the record is gone and the slots are in order again, so that code run
  // from here meets finished lists.
  if (notify) DeliverExits(exits);
}

void PhysicsWorld::ColliderShapeChanged(Collider& c) {
  if (!c.rec_) return;
  c.rec_->shapeDirty = true;
  structureDirty_ = true;
}

// A changed parent or root is handled at once instead of at the next sync, so the answer fits the
// present hierarchy. This runs the whole queue of re-parented colliders, not just this one.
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

// A trigger only joins the body's list, as it has an object of its own. A solid becomes part of
// the body's shape, so the body leaves Bullet until it is rebuilt.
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

// The body is taken out of Bullet before the solid leaves it, so no step runs with a shape that is
// about to change or be freed. c keeps its own object; callers that keep the collider follow with
// Attach and EnsureOwnObject.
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
  // A solid on a body is simulated through the body's shape; a second object would collide in its
  // place.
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
  // A body's trigger stays active so that Bullet keeps refreshing its box as it follows the body.
  // An unowned collider sleeps, and SyncStatic updates its box when it moves.
  c.object->forceActivationState(c.owner ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
  if (c.shape) c.object->setCollisionShape(c.shape.get());
  c.version = 0;
  structureDirty_ = true;
}

void PhysicsWorld::AddBodyToBullet(BodyRec& b) {
  if (b.inWorld) return;
  bt_->world.addRigidBody(b.body.get(), b.group, b.mask);
  b.inWorld = true;
  // The facts are keyed by the broadphase proxy, which exists only after the add; while the add
  // itself runs, the filter takes its slower path.
  SetFilterFacts(b);
}

void PhysicsWorld::SetFilterFacts(BodyRec& b) {
  const btBroadphaseProxy* proxy = b.inWorld ? b.body->getBroadphaseHandle() : nullptr;
  if (!proxy) return;
  const unsigned char facts = kFactBody | (b.kinematic ? 0 : kFactDynamic);
  bt_->filter.facts.Set(*proxy, facts, &b, bodies_.size() + colliders_.size());
}

void PhysicsWorld::RemoveBodyFromBullet(BodyRec& b) {
  if (!b.inWorld) return;
  // Done before the removal, which gives up the proxy needed to find the entry.
  if (const btBroadphaseProxy* proxy = b.body->getBroadphaseHandle()) bt_->filter.facts.Clear(*proxy);
  bt_->world.removeRigidBody(b.body.get());
  b.inWorld = false;
}

void PhysicsWorld::AddObjectToBullet(ColliderRec& c) {
  if (c.inWorld || !c.object || !c.shape) return;
  bt_->world.addCollisionObject(c.object.get(), GroupOf(c.layer), MaskOf(c.layer));
  c.inWorld = true;
  // An unowned solid gets 0 and an unowned trigger only the trigger bit, so neither meets another
  // unowned collider.
  const unsigned char facts = (c.owner ? kFactBody : 0) | (c.trigger ? kFactTrigger : 0);
  if (const btBroadphaseProxy* proxy = c.object->getBroadphaseHandle())
    bt_->filter.facts.Set(*proxy, facts, c.owner, bodies_.size() + colliders_.size());
}

void PhysicsWorld::RemoveObjectFromBullet(ColliderRec& c) {
  if (!c.inWorld) return;
  if (const btBroadphaseProxy* proxy = c.object->getBroadphaseHandle()) bt_->filter.facts.Clear(*proxy);
  bt_->world.removeCollisionObject(c.object.get());
  c.inWorld = false;
}

// ---- building -----------------------------------------------------------------------------------

void PhysicsWorld::RebuildDirty() {
  structureDirty_ = false;
  // Shapes come first: a rebuilt solid marks its owner dirty, and the body pass below needs the
  // finished shapes.
  for (auto& c : colliders_)
    if (c->shapeDirty) RebuildColliderShape(*c);
  for (auto& b : bodies_)
    if (b->shapeDirty) RebuildBody(*b);
  // Adds the separate objects that are ready but not in the world. For a trigger on a body, the
  // pose relative to the body is stored, since PlaceTriggers works from it.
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

// Whatever uses the old shape leaves Bullet before the assignment below replaces it. The absolute
// scale is kept for comparison during sync, so a scale of (-2, 1, 1) counts as (2, 1, 1) and
// mirroring alone causes no rebuild.
void PhysicsWorld::RebuildColliderShape(ColliderRec& c) {
  RemoveObjectFromBullet(c);
  if (c.owner && !c.trigger) {
    RemoveBodyFromBullet(*c.owner);
    c.owner->shapeDirty = true;
  }
  c.scale = glm::abs(c.collider->GetTransform().LossyScale());
  c.shape = MakeShape(*c.collider, c.scale, bt_->shapePool);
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
  // A single solid is used directly, without a compound, and the Bullet body sits at the
  // collider's pose. With the object at the origin and a sphere centred at (0, 1, 0), offset is
  // (0, 1, 0), and offsetInv leads from the body back to the object.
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
    // The body switches to the new shape before the assignment frees the old compound.
    b.body->setCollisionShape(shape);
    b.compound = std::move(compound);
  } else {
    b.body->setCollisionShape(shape);
    b.compound.reset();
  }
  // One Bullet body has one group and mask, so the layers are merged: solids on layers 1 and 3
  // give group 2 | 8 = 10. Without solids both stay 0 and the body meets nothing.
  for (ColliderRec* s : b.solids) {
    b.group |= GroupOf(s->layer);
    b.mask |= MaskOf(s->layer);
  }
  b.offsetInv = b.offset.inverse();
  b.body->setCollisionShape(shape);
  b.shapeDirty = false;
  // Needs the new shape in place, because the inertia is calculated from it.
  ApplyBodyState(b);
  const btTransform w = objPose * b.offset;
  b.body->setWorldTransform(w);
  // For a kinematic body Bullet derives velocity from the difference between the two poses, so
  // leaving the old one would turn this placement into a motion.
  b.body->setInterpolationWorldTransform(w);
  b.body->updateInertiaTensor();
  b.version = t.Version();
  if (t.Parent() != b.parent || &RootOf(t) != b.root) reparentedBodies_.push_back(&b);
  AddBodyToBullet(b);
  PlaceTriggers(b, false);
}

void PhysicsWorld::RecordColliderVersion(ColliderRec& c) {
  const Transform& t = c.collider->GetTransform();
  // Taking the stamp makes the next sync skip this transform, so a changed parent must be noticed
  // here or it would be missed.
  c.version = t.Version();
  // a re-parenting since the collider joined may change its owner
  if (t.Parent() != c.parent || &RootOf(t) != c.root) reparented_.push_back(&c);
}

void PhysicsWorld::ApplyBodyState(BodyRec& b) {
  btRigidBody& body = *b.body;
  const Rigidbody& rb = *b.rb;
  b.kinematic = rb.isKinematic_;
  SetFilterFacts(b);
  // Read before setMassProps, which sets Bullet's static flag for a mass of 0; writing the flags
  // afterwards leaves a kinematic body purely kinematic.
  int flags = body.getCollisionFlags() &
              ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
  if (b.kinematic) {
    body.setMassProps(0, btVector3(0, 0, 0));
    body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    body.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    btVector3 inertia(1, 1, 1);
    // With no shape to calculate from, each axis gets a tenth of the mass: a mass of 2 gives 0.2.
    if (b.solids.empty())
      inertia *= 0.1f * rb.mass_;
    else
      body.getCollisionShape()->calculateLocalInertia(rb.mass_, inertia);
    body.setMassProps(rb.mass_, inertia);
    body.setCollisionFlags(flags);
    // Bullet's ordinary activation does not leave this state, so a body that was kinematic has to
    // be forced out of it or it would never sleep.
    if (body.getActivationState() == DISABLE_DEACTIVATION)
      body.forceActivationState(ACTIVE_TAG);
    else
      body.activate(true);
  }
  // Follows the mass, because Bullet stores gravity as a force worked out from it.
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
    // With drag 1 and a step of 0.02, perStep is 1 / 1.02, about 0.980, and its 50th power about
    // 0.372, so damping is about 0.628. Bullet's (1 - 0.628)^0.02 gives 0.980 again. The result
    // depends on the step, so FixedStep applies damping anew when dt changes.
    const float perStep = 1.0f / (1.0f + drag * stepDt_);
    return std::clamp(1.0f - std::pow(perStep, 1.0f / stepDt_), 0.0f, 1.0f);
  };
  b.body->setDamping(damping(b.rb->drag_), damping(b.rb->angularDrag_));
}

void PhysicsWorld::RecomputeDepths() {
  depthsDirty_ = false;
  nested_.clear();
  for (auto& b : bodies_) {
    // Counts the registered bodies above this one: for bodies on an object, its child and its
    // grandchild the depths are 0, 1 and 2, and the last two go into nested_.
    int depth = 0;
    for (const Transform* t = b->rb->GetTransform().Parent(); t; t = t->Parent())
      if (RegisteredBodyOn(t->GetGameObject())) ++depth;
    b->depth = depth;
    if (depth > 0) nested_.push_back(b.get());
  }
  // WriteBack follows this order, so a parent body is written before those below it; the id
  // settles ties independently of the slots, which removals shuffle.
  std::stable_sort(nested_.begin(), nested_.end(), [](const BodyRec* a, const BodyRec* b) {
    return a->depth != b->depth ? a->depth < b->depth : a->id < b->id;
  });
}

}  // namespace engine
