#pragma once

#include <cstdint>

namespace engine {

// A rectangle of texels, x0 <= x < x1 and y0 <= y < y1; empty when x1 <= x0 or y1 <= y0.
struct TexelRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Empty() const { return x1 <= x0 || y1 <= y0; }
};

// A rectangle of fully opaque texels (alpha 255) around the middle of an RGBA picture (8 bits per
// channel, rows packed): grown from the middle texel one row or column at a time, on every side while
// the new row or column is opaque throughout. Empty when the middle texel is not opaque. What an
// opaque interface panel hides of the scene behind it.
TexelRect OpaqueRect(const uint8_t* rgba, int width, int height);

}  // namespace engine
