#pragma once

#include "engine/core/Math.h"
#include "engine/render/Bounds.h"
#include "engine/scene/Behaviour.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;
namespace physics_detail {
struct ColliderRec;
}

enum class ColliderShape { Box, Sphere, Capsule };

// A collision shape on a scene object. It belongs to the nearest Rigidbody on its object or above it;
// with none it is static. A trigger reports overlaps (OnTriggerEnter/Exit) instead of colliding.
// The object's lossy scale applies to the shape. Disabling the collider (or its object) ends its
// contacts at once, with exit hooks.
class Collider : public Behaviour {
 public:
  ~Collider() override;

  virtual ColliderShape Shape() const = 0;

  bool IsTrigger() const { return isTrigger_; }
  void SetTrigger(bool trigger);
  // Centre of the shape in the object's local space.
  const Vec3& Center() const { return center_; }
  void SetCenter(const Vec3& center);

  // The body the collider belongs to while it takes part in physics, else null.
  Rigidbody* AttachedRigidbody() const;
  // The world-space box around the shape.
  virtual engine::Bounds Bounds() const = 0;

  void OnEnable() override;
  void OnDisable() override;

  template <class F>
  static void Describe(F& f) {
    f.Field("isTrigger", &Collider::isTrigger_);
    f.Field("center", &Collider::center_);
  }

 protected:
  // Subclasses call this when a size field changes.
  void ShapeChanged();
  // Absolute lossy scale of the object.
  Vec3 AbsScale() const;

 private:
  friend class PhysicsWorld;
  bool isTrigger_ = false;
  Vec3 center_{0.0f};

  PhysicsWorld* physics_ = nullptr;
  physics_detail::ColliderRec* rec_ = nullptr;
};

}  // namespace engine
