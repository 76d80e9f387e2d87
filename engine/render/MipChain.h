#pragma once

#include <cstdint>
#include <vector>

namespace engine {

// One picture level: RGBA, 8 bits per channel, rows packed.
struct MipLevel {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

// The chain of smaller levels below a picture, down to 1x1, as a texture's mipmaps: each level halves
// the sizes (rounding down, at least 1) and each of its texels averages the 2x2 texels above it (the
// two of a side that is 1 texel long; of an odd side the last texel is left out, as halving drops it).
// The picture itself is not copied: the result starts at the first smaller level; empty for a 1x1 or
// empty picture. Rows may run either way: the levels keep the picture's order.
std::vector<MipLevel> BuildMipChain(const uint8_t* rgba, int width, int height);

}  // namespace engine
