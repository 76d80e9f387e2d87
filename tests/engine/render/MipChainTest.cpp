/*
 * Checks the building of ever smaller copies of an RGBA picture, four bytes per pixel. The result
 * leaves out the full-size picture, so a 1 x 1 input gives an empty chain.
 */
#include "engine/render/MipChain.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine {
namespace {

std::vector<uint8_t> Grey(std::initializer_list<uint8_t> values) {
  std::vector<uint8_t> rgba;
  for (uint8_t v : values) rgba.insert(rgba.end(), {v, v, v, 255});
  return rgba;
}

TEST(MipChain, LevelsHalveDownToOnePixel) {
  struct Case {
    int w, h;
    std::vector<std::pair<int, int>> sizes;
  };
  // Sides are halved rounding down, but never below 1: 5 x 3 gives 2 x 1, then 1 x 1.
  const Case cases[] = {
      {1, 1, {}},
      {2, 2, {{1, 1}}},
      {8, 2, {{4, 1}, {2, 1}, {1, 1}}},
      {5, 3, {{2, 1}, {1, 1}}},
      {1, 4, {{1, 2}, {1, 1}}},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> pixels(static_cast<size_t>(c.w * c.h * 4), 100);
    const auto chain = BuildMipChain(pixels.data(), c.w, c.h);
    ASSERT_EQ(chain.size(), c.sizes.size()) << c.w << "x" << c.h;
    for (size_t i = 0; i < chain.size(); ++i) {
      EXPECT_EQ(chain[i].width, c.sizes[i].first);
      EXPECT_EQ(chain[i].height, c.sizes[i].second);
      ASSERT_EQ(chain[i].rgba.size(), static_cast<size_t>(chain[i].width * chain[i].height * 4));
      for (uint8_t v : chain[i].rgba) EXPECT_EQ(v, 100);  // a flat picture stays flat on every level
    }
  }
  // Null pixels give an empty chain, although 4 x 4 would otherwise have two levels.
  EXPECT_TRUE(BuildMipChain(nullptr, 4, 4).empty());
}

TEST(MipChain, EachTexelAveragesTheTexelsAboveIt) {
  // 4x2: the left 2x2 block averages 0, 40, 80, 120 -> 60; the right one 200 and 3 x 100 -> 125
  const auto pixels = Grey({0, 40, 200, 100, 80, 120, 100, 100});
  const auto chain = BuildMipChain(pixels.data(), 4, 2);
  ASSERT_EQ(chain.size(), 2u);
  EXPECT_EQ(chain[0].rgba, Grey({60, 125}));
  EXPECT_EQ(chain[1].rgba, Grey({93}));  // (60 + 125) / 2, rounded
  // alpha is averaged like the colours
  const std::vector<uint8_t> half = {255, 0, 0, 255, 255, 0, 0, 0};
  const auto a = BuildMipChain(half.data(), 2, 1);
  ASSERT_EQ(a.size(), 1u);
  // A single row averages just two texels: alpha is 127.5, rounded up to 128. Red stays 255, so
  // colours are not weighted by alpha.
  EXPECT_EQ(a[0].rgba, (std::vector<uint8_t>{255, 0, 0, 128}));
}

}  // namespace
}  // namespace engine
