#include "engine/render/CoveredBox.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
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

}  // namespace
}  // namespace engine
