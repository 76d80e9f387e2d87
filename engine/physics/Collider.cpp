/*
 * Registers a collider with its world's PhysicsWorld while it is enabled and passes on trigger and
 * shape changes. Calls after OnEnable go through only while both physics_ and rec_ are set.
 */
#include "engine/physics/Collider.h"

#include <cmath>

#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace engine {

Collider::~Collider() {
  if (physics_ && rec_) physics_->RemoveCollider(*this, false);
}

void Collider::OnEnable() {
  physics_ = &PhysicsWorld::Of(GetWorld());
  physics_->AddCollider(*this);
}

void Collider::OnDisable() {
  if (physics_ && rec_) physics_->RemoveCollider(*this, true);
}

void Collider::SetTrigger(bool trigger) {
  if (isTrigger_ == trigger) return;
  isTrigger_ = trigger;
  if (!physics_ || !rec_) return;
  // contacts of the old kind end; the collider joins again as the new kind
  physics_->RemoveCollider(*this, true);
  // The state is read again after the removal: a collider that is registered again or no longer
  // active is not added.
  if (!rec_ && IsActiveAndEnabled()) physics_->AddCollider(*this);
}

void Collider::SetCenter(const Vec3& center) {
  center_ = center;
  ShapeChanged();
}

Rigidbody* Collider::AttachedRigidbody() const {
  return physics_ && rec_ ? physics_->AttachedBody(const_cast<Collider&>(*this)) : nullptr;
}

void Collider::ShapeChanged() {
  if (physics_ && rec_) physics_->ColliderShapeChanged(*this);
}

Vec3 Collider::AbsScale() const {
  // A mirrored object has negative scale, but sizes need magnitudes.
  return glm::abs(GetTransform().LossyScale());
}

}  // namespace engine
