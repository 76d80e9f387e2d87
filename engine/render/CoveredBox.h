#pragma once

#include <span>

#include "engine/core/Math.h"
#include "engine/render/Bounds.h"

namespace engine {

// A rectangle of a picture's pixels, x0 <= x <= x1 and y0 <= y <= y1 (pixel edges, origin lower-left).
struct PixelRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// Whether all of box, taken to clip space by clip, lies in front of the near plane and inside one of
// rects of a picture of the given size in pixels. Such a box covers no pixel centre outside that
// rectangle, and every depth it gives is beyond the nearest: a pass that has set the depth there to
// the nearest draws nothing of it. False for an empty box.
bool BoxCovered(const Mat4& clip, const Bounds& box, Vec2 picture, std::span<const PixelRect> rects);

}  // namespace engine
