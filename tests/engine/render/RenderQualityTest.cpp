/*
 * Checks how a request for render quality and the driver's renderer string resolve to concrete
 * settings. Fields left automatic take values that depend on whether the string names a software
 * rasteriser, while set fields are kept but clamped to a range. Both tests are tables run through
 * Resolve, with the renderer printed on failure to identify the row.
 */
#include "engine/render/RenderQuality.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

TEST(RenderQuality, AutomaticValuesFollowTheDriver) {
  struct Case {
    const char* renderer;
    RenderQuality asked;
    int samples, shadowMap;
  };
  // An empty request leaves both fields automatic. Zero is a valid setting and isn't raised to a
  // minimum, whereas 64 samples become 16 and a shadow map of 100 becomes 256.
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
    EXPECT_EQ(q.software, RenderQuality::IsSoftware(c.renderer)) << c.renderer;
  }
}

TEST(RenderQuality, ScalesOfPixelsAndDetailFollowTheDriverUnlessSet) {
  struct Case {
    const char* renderer;
    float renderScale, lodScale;  // asked
    float wantRender, wantLod;
  };
  const float nan = std::nanf("");
  // A set scale wins even on a software renderer. Outside the range it is clamped, so 0.1 and 0.01
  // become 0.25 and 0.1, and 3 and 2 both become 1.
  const Case cases[] = {
      // a software rasteriser pays by the triangle: far shapes from half the distance, full-size picture
      {"llvmpipe (LLVM 15.0.6, 256 bits)", RenderQuality::kAuto, RenderQuality::kAuto, 1.0f,
       RenderQuality::kSoftwareLodScale},
      {"Some Card", RenderQuality::kAuto, RenderQuality::kAuto, 1.0f, 1.0f},
      {"llvmpipe", 0.5f, 1.0f, 0.5f, 1.0f},
      {"Some Card", 0.1f, 0.01f, 0.25f, 0.1f},  // clamped
      {"Some Card", 3.0f, 2.0f, 1.0f, 1.0f},
      {"llvmpipe", nan, nan, 1.0f, RenderQuality::kSoftwareLodScale},  // not a number: automatic
  };
  for (const Case& c : cases) {
    RenderQuality asked;
    asked.renderScale = c.renderScale;
    asked.lodScale = c.lodScale;
    const RenderQuality q = asked.Resolve(c.renderer);
    EXPECT_FLOAT_EQ(q.renderScale, c.wantRender) << c.renderer << " " << c.renderScale;
    EXPECT_FLOAT_EQ(q.lodScale, c.wantLod) << c.renderer << " " << c.lodScale;
  }
}

}  // namespace
}  // namespace engine
