/*
 * Finds an opaque rectangle by growing outwards from a picture's middle texel.
 */
#include "engine/render/OpaqueRect.h"

#include <cstddef>

namespace engine {

TexelRect OpaqueRect(const uint8_t* rgba, int width, int height) {
  if (!rgba || width <= 0 || height <= 0) return {};
  const auto opaque = [&](int x, int y) {
    return rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4 + 3] ==
           255;
  };
  const auto rowOpaque = [&](int y, int x0, int x1) {
    for (int x = x0; x < x1; ++x)
      if (!opaque(x, y)) return false;
    return true;
  };
  const auto columnOpaque = [&](int x, int y0, int y1) {
    for (int y = y0; y < y1; ++y)
      if (!opaque(x, y)) return false;
    return true;
  };
  // A 4x4 picture starts at texel (2, 2), a 1x1 picture at (0, 0).
  TexelRect r{width / 2, height / 2, width / 2 + 1, height / 2 + 1};
  if (!opaque(r.x0, r.y0)) return {};
  // Each test spans the rectangle as it is now, including growth from the same pass. A blocked
  // side stays blocked, since its row or column only gets longer. The result cannot grow further
  // but need not be the largest one.
  for (bool grew = true; grew;) {
    grew = false;
    if (r.x0 > 0 && columnOpaque(r.x0 - 1, r.y0, r.y1)) --r.x0, grew = true;
    if (r.x1 < width && columnOpaque(r.x1, r.y0, r.y1)) ++r.x1, grew = true;
    if (r.y0 > 0 && rowOpaque(r.y0 - 1, r.x0, r.x1)) --r.y0, grew = true;
    if (r.y1 < height && rowOpaque(r.y1, r.x0, r.x1)) ++r.y1, grew = true;
  }
  return r;
}

}  // namespace engine
