/*
 * Holds a box as two corners that starts inside out, so points can be gathered one by one and a
 * box without any still reads as empty. Size and Extents turn that state into zero.
 */
#pragma once

#include <limits>

#include "engine/core/Math.h"

namespace engine {

// An axis-aligned box: the space a mesh or a renderer takes.
struct Bounds {
  Vec3 min{std::numeric_limits<float>::max()};
  Vec3 max{std::numeric_limits<float>::lowest()};

  Bounds() = default;
  Bounds(const Vec3& lo, const Vec3& hi) : min(lo), max(hi) {}

  bool IsEmpty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
  Vec3 Center() const { return (min + max) * 0.5f; }
  Vec3 Size() const { return IsEmpty() ? Vec3(0.0f) : max - min; }
  Vec3 Extents() const { return Size() * 0.5f; }
  void Encapsulate(const Vec3& p) {
    min = glm::min(min, p);
    max = glm::max(max, p);
  }
  bool Contains(const Vec3& p) const {
    return p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y && p.z <= max.z;
  }
  // The box around this box after an affine transform.
  Bounds Transformed(const Mat4& m) const {
    // Without this, a default box, whose centre works out at zero, would become a point at the
    // matrix's translation.
    if (IsEmpty()) return {};
    const Vec3 c = Vec3(m * Vec4(Center(), 1.0f));
    const Vec3 e = Extents();
    Vec3 r(0.0f);
    // Summing absolute shares covers every corner: extents (1, 2, 3) turned 90 degrees about z
    // give (2, 1, 3).
    for (int i = 0; i < 3; ++i)
      r[i] = std::fabs(m[0][i]) * e.x + std::fabs(m[1][i]) * e.y + std::fabs(m[2][i]) * e.z;
    return {c - r, c + r};
  }
};

}  // namespace engine
