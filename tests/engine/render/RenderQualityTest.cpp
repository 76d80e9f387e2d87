#include "engine/render/RenderQuality.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(RenderQuality, AutomaticValuesFollowTheDriver) {
  struct Case {
    const char* renderer;
    RenderQuality asked;
    int samples, shadowMap;
  };
  const Case cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", {}, 0, 1024},
      {"softpipe", {}, 0, 1024},
      {"Mesa X11 SWRAST", {}, 0, 1024},
      {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", {}, 4, 2048},
      {"", {}, 4, 2048},
      // what the player set stays, within range
      {"llvmpipe", {4, 2048}, 4, 2048},
      {"Some Card", {0, 0}, 0, 0},
      {"Some Card", {64, 100}, 16, 256},
      {"Some Card", {2, 100000}, 2, 8192},
      {"llvmpipe", {RenderQuality::kAuto, 512}, 0, 512},
  };
  for (const Case& c : cases) {
    const RenderQuality q = c.asked.Resolve(c.renderer);
    EXPECT_EQ(q.multisamples, c.samples) << c.renderer;
    EXPECT_EQ(q.shadowMapSize, c.shadowMap) << c.renderer;
  }
}

}  // namespace
}  // namespace engine
