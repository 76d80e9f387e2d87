/*
 * Reports size changes to the physics and derives the box's world bounds.
 */
#include "engine/physics/BoxCollider.h"

#include "engine/scene/Transform.h"

namespace engine {

void BoxCollider::SetSize(const Vec3& size) {
  size_ = size;
  ShapeChanged();
}

engine::Bounds BoxCollider::Bounds() const {
  // abs keeps half non-negative for negative edges.
  const Vec3 half = glm::abs(size_) * 0.5f;
  return engine::Bounds(Center() - half, Center() + half).Transformed(GetTransform().LocalToWorld());
}

}  // namespace engine
