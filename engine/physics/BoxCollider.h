#pragma once

#include "engine/physics/Collider.h"

namespace engine {

// A box of size (full edge lengths) around the centre, in the object's local axes.
class BoxCollider : public Collider {
 public:
  ColliderShape Shape() const override { return ColliderShape::Box; }
  const Vec3& Size() const { return size_; }
  void SetSize(const Vec3& size);
  engine::Bounds Bounds() const override;

  template <class F>
  static void Describe(F& f) {
    Collider::Describe(f);
    f.Field("size", &BoxCollider::size_);
  }

 private:
  Vec3 size_{1.0f};
};

}  // namespace engine
