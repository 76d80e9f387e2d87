/*
 * Turns a capsule's local sizes and direction into scaled sizes and world bounds.
 */
#include "engine/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Transform.h"

namespace engine {

void CapsuleCollider::SetRadius(float radius) {
  radius_ = radius;
  ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
  height_ = height;
  ShapeChanged();
}

void CapsuleCollider::SetDirection(CapsuleDirection direction) {
  direction_ = direction;
  ShapeChanged();
}

float CapsuleCollider::ScaledRadius() const {
  const Vec3 s = AbsScale();
  const int axis = static_cast<int>(direction_);
  // For Y (1) the other axes are 2 and 0: radius 0.5 under scale (2, 1, 3) gives 1.5.
  return std::fabs(radius_) * std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
}

float CapsuleCollider::ScaledHalfSegment() const {
  const Vec3 s = AbsScale();
  const float h = std::fabs(height_) * s[static_cast<int>(direction_)];
  // At scale 1, height 2 and radius 0.5 give 1 - 0.5 = 0.5; height 0.8 would give -0.1 and becomes
  // 0.
  return std::max(0.0f, h * 0.5f - ScaledRadius());
}

engine::Bounds CapsuleCollider::Bounds() const {
  const Transform& t = GetTransform();
  Vec3 axis(0.0f);
  axis[static_cast<int>(direction_)] = 1.0f;
  const Vec3 c = t.TransformPoint(Center());
  const Vec3 d = t.Rotation() * axis * ScaledHalfSegment();
  const float r = ScaledRadius();
  engine::Bounds b;
  // d can have mixed signs, so all four corners are needed to cover both caps.
  b.Encapsulate(c + d + Vec3(r));
  b.Encapsulate(c + d - Vec3(r));
  b.Encapsulate(c - d + Vec3(r));
  b.Encapsulate(c - d - Vec3(r));
  return b;
}

}  // namespace engine
