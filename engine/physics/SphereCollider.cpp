/*
 * Sets a sphere's radius and works out its axis-aligned box.
 */
#include "engine/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Transform.h"

namespace engine {

void SphereCollider::SetRadius(float radius) {
  radius_ = radius;
  ShapeChanged();
}

engine::Bounds SphereCollider::Bounds() const {
  const Vec3 s = AbsScale();
  // A negative radius counts by its size; 0.5 under scale (1, 3, 2) gives 1.5.
  const float r = std::fabs(radius_) * std::max({s.x, s.y, s.z});
  const Vec3 c = GetTransform().TransformPoint(Center());
  return {c - Vec3(r), c + Vec3(r)};
}

}  // namespace engine
