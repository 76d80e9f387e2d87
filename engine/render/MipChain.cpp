/*
 * Builds a picture's smaller mipmap levels by repeated halving, each level being averaged from the
 * one before it.
 */
#include "engine/render/MipChain.h"

#include <algorithm>

namespace engine {

namespace {

MipLevel Halve(const uint8_t* src, int w, int h) {
  MipLevel out;
  out.width = std::max(1, w / 2);
  out.height = std::max(1, h / 2);
  out.rgba.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 4);
  const auto at = [&](int x, int y) {
    return src + (static_cast<size_t>(y) * static_cast<size_t>(w) + x) * 4;
  };
  for (int y = 0; y < out.height; ++y) {
    // The clamp repeats the only row of a picture 1 high. With h = 5 the output has 2 rows,
    // reading rows 0 to 3.
    const int y0 = std::min(y * 2, h - 1), y1 = std::min(y * 2 + 1, h - 1);
    for (int x = 0; x < out.width; ++x) {
      const int x0 = std::min(x * 2, w - 1), x1 = std::min(x * 2 + 1, w - 1);
      const uint8_t* a = at(x0, y0);
      const uint8_t* b = at(x1, y0);
      const uint8_t* c = at(x0, y1);
      const uint8_t* d = at(x1, y1);
      uint8_t* o = &out.rgba[(static_cast<size_t>(y) * static_cast<size_t>(out.width) + x) * 4];
      // Adding 2 rounds to nearest: 0, 0, 1 and 1 give 1, not 0. The sum is an int, so four bytes
      // cannot overflow it.
      for (int k = 0; k < 4; ++k) o[k] = static_cast<uint8_t>((a[k] + b[k] + c[k] + d[k] + 2) / 4);
    }
  }
  return out;
}

}  // namespace

std::vector<MipLevel> BuildMipChain(const uint8_t* rgba, int width, int height) {
  std::vector<MipLevel> chain;
  if (!rgba || width <= 0 || height <= 0) return chain;
  chain.reserve(32);  // never more levels than bits of a size
  const uint8_t* src = rgba;
  int w = width, h = height;
  while (w > 1 || h > 1) {
    chain.push_back(Halve(src, w, h));
    // Points into the level just stored, so 5x3 gives 2x1, and that gives 1x1.
    src = chain.back().rgba.data();
    w = chain.back().width;
    h = chain.back().height;
  }
  return chain;
}

}  // namespace engine
