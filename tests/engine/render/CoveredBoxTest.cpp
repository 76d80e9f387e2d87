#include "engine/render/CoveredBox.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <limits>
#include <random>
#include <vector>

namespace engine {
namespace {

// A camera at the origin looking down +z (the engine's forward) at a 100 x 200 picture.
Mat4 Clip() {
  return glm::perspectiveLH_NO(glm::radians(60.0f), 0.5f, 0.3f, 100.0f);
}

Bounds Cube(Vec3 centre, float half) {
  return {centre - Vec3(half), centre + Vec3(half)};
}

TEST(CoveredBox, OnlyABoxWhollyInsideOneRectangleAndBeyondTheNearPlaneIsCovered) {
  const Vec2 picture(100, 200);
  // the picture's middle (x 25..75, y 50..150) and its top strip
  const std::vector<PixelRect> rects = {{25, 50, 75, 150}, {0, 150, 100, 200}};
  struct Case {
    const char* what;
    Bounds box;
    bool covered;
  };
  const Case cases[] = {
      {"a small box in the middle", Cube({0, 0, 10}, 0.5f), true},
      {"a box as wide as the view", Cube({0, 0, 10}, 4.0f), false},
      {"a box off to the side", Cube({3, 0, 10}, 0.5f), false},
      {"a box inside the top strip", Cube({0, 4.5f, 10}, 0.3f), true},
      {"a box across the two rectangles' shared edge", Cube({0, 2.9f, 10}, 0.3f), false},
      {"a box reaching through the near plane", Bounds({-0.01f, -0.01f, 0.1f}, {0.01f, 0.01f, 1.0f}), false},
      {"a box behind the camera", Cube({0, 0, -10}, 0.5f), false},
      {"an empty box", Bounds(), false},
  };
  for (const Case& c : cases) EXPECT_EQ(BoxCovered(Clip(), c.box, picture, rects), c.covered) << c.what;
  EXPECT_FALSE(BoxCovered(Clip(), Cube({0, 0, 10}, 0.5f), picture, {})) << "no rectangles";
}

TEST(CoveredBox, TheBoxIsTakenThroughTheWholeMatrix) {
  // the same small box moved off to the side by the model part of the matrix
  const std::vector<PixelRect> middle = {{25, 50, 75, 150}};
  const Mat4 model = glm::translate(Mat4(1.0f), Vec3(3, 0, 0));
  EXPECT_TRUE(BoxCovered(Clip(), Cube({0, 0, 10}, 0.5f), {100, 200}, middle));
  EXPECT_FALSE(BoxCovered(Clip() * model, Cube({0, 0, 10}, 0.5f), {100, 200}, middle));
}

// The definition itself: every corner in front of the near plane and the box of their pixels inside one
// rectangle (a coordinate that is not a number left out of that box).
bool CoveredByDefinition(const Mat4& clip, const Bounds& box, Vec2 picture,
                         const std::vector<PixelRect>& rects) {
  if (rects.empty() || box.IsEmpty()) return false;
  Vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
  for (int k = 0; k < 8; ++k) {
    const Vec4 p = clip * Vec4((k & 1) ? box.max.x : box.min.x, (k & 2) ? box.max.y : box.min.y,
                               (k & 4) ? box.max.z : box.min.z, 1.0f);
    if (!(p.w > 0.0f) || !(p.z > -p.w)) return false;
    const Vec2 pixel = (Vec2(p) / p.w * 0.5f + 0.5f) * picture;
    lo = glm::min(lo, pixel);
    hi = glm::max(hi, pixel);
  }
  for (const PixelRect& r : rects)
    if (lo.x >= static_cast<float>(r.x0) && hi.x <= static_cast<float>(r.x1) &&
        lo.y >= static_cast<float>(r.y0) && hi.y <= static_cast<float>(r.y1))
      return true;
  return false;
}

TEST(CoveredBox, AgreesWithTheDefinitionForScatteredBoxes) {
  // boxes near, far, across rectangles' edges and through the near plane, a few with a corner that is
  // not a number; the first rectangle overlaps the second (a box can start in the one and lie in the other)
  const Vec2 picture(100, 200);
  const std::vector<PixelRect> rects = {{15, 40, 45, 100}, {25, 50, 75, 150}, {0, 150, 100, 200}};
  std::mt19937 random(7);
  std::uniform_real_distribution<float> across(-4.0f, 4.0f), depth(-1.0f, 12.0f), half(0.01f, 1.5f);
  int covered = 0, shown = 0;
  for (int i = 0; i < 4000; ++i) {
    Bounds box = Cube({across(random), across(random), depth(random)}, half(random));
    if (i % 200 == 0) box.max.x = std::numeric_limits<float>::quiet_NaN();
    const bool expected = CoveredByDefinition(Clip(), box, picture, rects);
    ASSERT_EQ(BoxCovered(Clip(), box, picture, rects), expected) << "box " << i;
    (expected ? covered : shown)++;
  }
  EXPECT_GT(covered, 100);
  EXPECT_GT(shown, 100);
}

}  // namespace
}  // namespace engine
