#pragma once

#include <array>

#include "engine/physics/Collider.h"
#include "engine/scene/Fields.h"

namespace engine {

enum class CapsuleDirection { X, Y, Z };

template <>
struct EnumNames<CapsuleDirection> {
  static constexpr std::array<const char*, 3> names{"X", "Y", "Z"};
};

// A capsule along one local axis. The height includes both caps; a height below twice the radius
// makes a sphere. The radius scales with the larger of the two other axes of the object's scale.
class CapsuleCollider : public Collider {
 public:
  ColliderShape Shape() const override { return ColliderShape::Capsule; }
  float Radius() const { return radius_; }
  void SetRadius(float radius);
  float Height() const { return height_; }
  void SetHeight(float height);
  CapsuleDirection Direction() const { return direction_; }
  void SetDirection(CapsuleDirection direction);
  engine::Bounds Bounds() const override;

  // Radius and half the distance between the cap centres after the object's scale.
  float ScaledRadius() const;
  float ScaledHalfSegment() const;

  template <class F>
  static void Describe(F& f) {
    Collider::Describe(f);
    f.Field("radius", &CapsuleCollider::radius_);
    f.Field("height", &CapsuleCollider::height_);
    f.Field("direction", &CapsuleCollider::direction_);
  }

 private:
  float radius_ = 0.5f;
  float height_ = 2.0f;
  CapsuleDirection direction_ = CapsuleDirection::Y;
};

}  // namespace engine
