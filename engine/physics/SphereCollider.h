#pragma once

#include "engine/physics/Collider.h"

namespace engine {

// A sphere around the centre; the radius scales with the largest axis of the object's scale.
class SphereCollider : public Collider {
 public:
  ColliderShape Shape() const override { return ColliderShape::Sphere; }
  float Radius() const { return radius_; }
  void SetRadius(float radius);
  engine::Bounds Bounds() const override;

  template <class F>
  static void Describe(F& f) {
    Collider::Describe(f);
    f.Field("radius", &SphereCollider::radius_);
  }

 private:
  float radius_ = 0.5f;
};

}  // namespace engine
