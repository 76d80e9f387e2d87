#include "engine/render/CoveredBox.h"

#include <limits>

namespace engine {

namespace {

// Not outside r (a coordinate that is not a number counts as inside, as it does for the corners' box).
bool Within(const Vec2& pixel, const PixelRect& r) {
  return !(pixel.x < static_cast<float>(r.x0)) && !(pixel.x > static_cast<float>(r.x1)) &&
         !(pixel.y < static_cast<float>(r.y0)) && !(pixel.y > static_cast<float>(r.y1));
}

}  // namespace

bool BoxCovered(const Mat4& clip, const Bounds& box, Vec2 picture, std::span<const PixelRect> rects) {
  if (rects.empty() || box.IsEmpty()) return false;
  Vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
  // the first rectangle that holds the first corner: while it holds the others too, no other one is
  // looked at (most boxes lie nowhere near a rectangle, and the first corner tells)
  const PixelRect* holding = nullptr;
  for (int k = 0; k < 8; ++k) {
    const Vec3 corner((k & 1) ? box.max.x : box.min.x, (k & 2) ? box.max.y : box.min.y,
                      (k & 4) ? box.max.z : box.min.z);
    const Vec4 p = clip * Vec4(corner, 1.0f);
    if (!(p.w > 0.0f) || !(p.z > -p.w)) return false;
    const Vec2 pixel = (Vec2(p) / p.w * 0.5f + 0.5f) * picture;
    if (k == 0) {
      for (const PixelRect& r : rects)
        if (Within(pixel, r)) {
          holding = &r;
          break;
        }
      if (!holding) return false;
    } else if (holding && !Within(pixel, *holding)) {
      holding = nullptr;
    }
    lo = glm::min(lo, pixel);
    hi = glm::max(hi, pixel);
  }
  if (holding) return true;
  for (const PixelRect& r : rects)
    if (lo.x >= static_cast<float>(r.x0) && hi.x <= static_cast<float>(r.x1) &&
        lo.y >= static_cast<float>(r.y0) && hi.y <= static_cast<float>(r.y1))
      return true;
  return false;
}

}  // namespace engine
