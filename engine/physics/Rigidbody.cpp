/*
 * Passes a body component's settings, velocities, forces and moves on to its record in the
 * PhysicsWorld and the Bullet body behind it. Enabling registers the component and disabling takes
 * it out; a non-null rec_ is the test for being simulated. Without a record, velocities live in
 * the component's own fields and settings are only stored. Setters write the field before they
 * notify the world, because the notification carries only the component and not the new value.
 * Velocity and force changes also wake a simulated body, since Bullet does not integrate a
 * sleeping one.
 */
#include "engine/physics/Rigidbody.h"

#include <algorithm>

#include "engine/core/Prefetch.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace engine {

using namespace physics_detail;

namespace {

// Zeroes the components whose flag is set: (3, 4, 5) with only fy true gives (3, 0, 5).
Vec3 Mask(const Vec3& v, bool fx, bool fy, bool fz) {
  return {fx ? 0.0f : v.x, fy ? 0.0f : v.y, fz ? 0.0f : v.z};
}

}  // namespace

// Covers a component that is destroyed while it still has a record.
Rigidbody::~Rigidbody() {
  if (physics_ && rec_) physics_->RemoveBody(*this);
}

void Rigidbody::OnEnable() {
  physics_ = &PhysicsWorld::Of(GetWorld());
  physics_->AddBody(*this);
}

void Rigidbody::OnDisable() {
  if (physics_ && rec_) physics_->RemoveBody(*this);
}

void Rigidbody::SettingsChanged() {
  if (physics_ && rec_) physics_->BodySettingsChanged(*this);
}

void Rigidbody::SetMass(float mass) {
  // The floor keeps the division by mass_ in AddForce finite: a mass of 0 is stored as 1e-6.
  mass_ = std::max(mass, 1e-6f);
  SettingsChanged();
}

void Rigidbody::SetUseGravity(bool useGravity) {
  if (useGravity_ == useGravity) return;
  useGravity_ = useGravity;
  SettingsChanged();
}

void Rigidbody::SetKinematic(bool kinematic) {
  if (isKinematic_ == kinematic) return;
  isKinematic_ = kinematic;
  if (physics_ && rec_) physics_->BodyKinematicChanged(*this);
}

void Rigidbody::SetConstraints(const RigidbodyConstraints& constraints) {
  if (constraints_ == constraints) return;
  constraints_ = constraints;
  SettingsChanged();
}

void Rigidbody::SetFreezeRotation(bool freeze) {
  // Working on a copy keeps the position locks, and SetConstraints drops the call when nothing
  // changes.
  RigidbodyConstraints c = constraints_;
  c.freezeRotationX = c.freezeRotationY = c.freezeRotationZ = freeze;
  SetConstraints(c);
}

void Rigidbody::SetDrag(float drag) {
  drag_ = std::max(drag, 0.0f);
  SettingsChanged();
}

void Rigidbody::SetAngularDrag(float drag) {
  angularDrag_ = std::max(drag, 0.0f);
  SettingsChanged();
}

Vec3 Rigidbody::Velocity() const {
  if (rec_) return ToVec(rec_->body->getLinearVelocity());
  return velocity_;
}

// Follows the same pointer chain as Velocity and stops at the first null: one address without a
// record, two without a Bullet body, otherwise three.
int Rigidbody::VelocityAddresses(const void* out[3]) const {
  int n = 0;
  out[n++] = &rec_;
  if (rec_) {
    out[n++] = &rec_->body;
    if (rec_->body) out[n++] = &rec_->body->getLinearVelocity();
  }
  return n;
}

// Each stage dereferences only pointers that the stage before it asked for, so calling the stages
// in order and some time apart avoids waiting on memory.
void Rigidbody::Prefetch(int stage) const {
  switch (stage) {
    case 0:
      engine::Prefetch(&constraints_);
      engine::Prefetch(&rec_);
      return;
    case 1:
      if (rec_) {
        engine::Prefetch(&rec_->body);
        engine::Prefetch(&rec_->kinematic);
      }
      return;
    default:
      if (rec_ && rec_->body) {
        const btRigidBody* body = rec_->body.get();
        engine::PrefetchForWrite(&body->getLinearVelocity());
        // the collision flags, the activation state and the deactivation time (one line in Bullet's
        // layout), which the wake-up of SetVelocity reads and writes
        engine::PrefetchForWrite(reinterpret_cast<const char*>(body) + kBulletActivationLine);
      }
      return;
  }
}

// The value for a frozen axis is discarded, not kept for a later unfreeze. A simulated kinematic
// body ignores the call.
void Rigidbody::SetVelocity(const Vec3& velocity) {
  const RigidbodyConstraints& c = constraints_;
  const Vec3 v = Mask(velocity, c.freezePositionX, c.freezePositionY, c.freezePositionZ);
  if (!rec_) {
    velocity_ = v;
    return;
  }
  if (rec_->kinematic) return;
  rec_->body->setLinearVelocity(ToBt(v));
  rec_->body->activate();
}

Vec3 Rigidbody::AngularVelocity() const {
  if (rec_) return ToVec(rec_->body->getAngularVelocity());
  return angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vec3& angularVelocity) {
  const RigidbodyConstraints& c = constraints_;
  const Vec3 w = Mask(angularVelocity, c.freezeRotationX, c.freezeRotationY, c.freezeRotationZ);
  if (!rec_) {
    angularVelocity_ = w;
    return;
  }
  if (rec_->kinematic) return;
  rec_->body->setAngularVelocity(ToBt(w));
  rec_->body->activate();
}

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
  if (isKinematic_) return;
  switch (mode) {
    case ForceMode::Impulse:
      // A force of (4, 0, 0) on a mass of 2 adds 2 to the x velocity. Going through SetVelocity
      // applies the frozen axes and the wake-up too.
      SetVelocity(Velocity() + force / mass_);
      return;
    case ForceMode::VelocityChange:
      SetVelocity(Velocity() + force);
      return;
    case ForceMode::Force:
    case ForceMode::Acceleration:
      break;
  }
  if (!rec_) return;  // outside the simulation only instant changes are kept
  btRigidBody& body = *rec_->body;
  // Bullet divides the force by the mass, so an acceleration of 3 on a mass of 2 is applied as a
  // force of 6.
  body.applyCentralForce(ToBt(mode == ForceMode::Acceleration ? force * mass_ : force));
  body.activate();
}

void Rigidbody::AddTorque(const Vec3& torque, ForceMode mode) {
  if (isKinematic_) return;
  // Handled first because it needs no inertia and therefore also works without a record.
  if (mode == ForceMode::VelocityChange) {
    SetAngularVelocity(AngularVelocity() + torque);
    return;
  }
  if (!rec_) return;
  physics_->EnsureBuilt(*this);  // the inertia comes from the shape
  btRigidBody& body = *rec_->body;
  switch (mode) {
    case ForceMode::Force:
      body.applyTorque(ToBt(torque));
      break;
    case ForceMode::Acceleration: {
      // torque = I * alpha, with the inertia tensor in world space
      const btMatrix3x3& r = body.getWorldTransform().getBasis();
      // Scaling the columns of r by the local inertia and multiplying by its transpose gives R *
      // diag(I) * R^T.
      const btMatrix3x3 inertia = r.scaled(body.getLocalInertia()) * r.transpose();
      body.applyTorque(inertia * ToBt(torque));
      break;
    }
    case ForceMode::Impulse:
      body.applyTorqueImpulse(ToBt(torque));
      break;
    case ForceMode::VelocityChange:
      break;
  }
  body.activate();
}

void Rigidbody::MovePosition(const Vec3& position) {
  if (rec_ && rec_->kinematic) {
    // The target waits in the record for the step; of several calls before it, the last one wins.
    rec_->hasMovePosition = true;
    rec_->movePosition = position;
    return;
  }
  GetTransform().SetPosition(position);
}

void Rigidbody::MoveRotation(const Quat& rotation) {
  if (rec_ && rec_->kinematic) {
    rec_->hasMoveRotation = true;
    rec_->moveRotation = glm::normalize(rotation);
    return;
  }
  GetTransform().SetRotation(rotation);
}

void Rigidbody::WakeUp() {
  if (rec_ && !rec_->kinematic) rec_->body->activate(true);
}

void Rigidbody::Sleep() {
  if (!rec_ || rec_->kinematic) return;
  // Clearing both velocities first keeps the old motion from resuming when the body wakes.
  rec_->body->setLinearVelocity(btVector3(0, 0, 0));
  rec_->body->setAngularVelocity(btVector3(0, 0, 0));
  rec_->body->setActivationState(ISLAND_SLEEPING);
}

bool Rigidbody::IsSleeping() const {
  return rec_ && !rec_->kinematic && !rec_->body->isActive();
}

}  // namespace engine
