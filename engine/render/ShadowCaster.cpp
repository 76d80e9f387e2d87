/*
 * Tests a caster's transformed box against one texel; a single side that reaches it gives false.
 */
#include "engine/render/ShadowCaster.h"

namespace engine {

bool BelowShadowTexel(const Mat4& world, const Bounds& box, float texel) {
  if (box.IsEmpty()) return false;
  const Vec3 size = box.Transformed(world).Size();
  return size.x < texel && size.y < texel && size.z < texel;
}

}  // namespace engine
