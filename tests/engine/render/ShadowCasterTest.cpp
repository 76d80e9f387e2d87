/*
 * Runs a table of world matrices and boxes through BelowShadowTexel, which must hold just when the
 * box, once placed in the world, is smaller than a texel along all axes.
 */
#include "engine/render/ShadowCaster.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

using namespace engine;

namespace {

TEST(ShadowCaster, OnlyABoxUnderATexelOnEverySideOnceScaledAndTurnedIsBelowIt) {
  const Bounds unit(Vec3(-0.5f), Vec3(0.5f));
  const float texel = 0.1f;
  // glm::scale multiplies on the right, so a cube is scaled first and then turned.
  const Mat4 turned = glm::rotate(Mat4(1.0f), glm::radians(45.0f), Vec3(0, 1, 0));
  struct Case {
    const char* what;
    Mat4 world;
    Bounds box;
    bool below;
  };
  // One long side is enough to keep the rod above the texel, and translation makes no difference.
  const Case cases[] = {
      {"a 5 cm cube", glm::scale(Mat4(1.0f), Vec3(0.05f)), unit, true},
      {"a 5 cm cube far from the origin", glm::scale(glm::translate(Mat4(1.0f), {40, 3, -7}), Vec3(0.05f)),
       unit, true},
      {"a 20 cm cube", glm::scale(Mat4(1.0f), Vec3(0.2f)), unit, false},
      {"a thin rod 30 cm long", glm::scale(Mat4(1.0f), Vec3(0.02f, 0.3f, 0.02f)), unit, false},
      {"a 9 cm cube turned (its box grows to 12.7 cm)", glm::scale(turned, Vec3(0.09f)), unit, false},
      {"an empty box", Mat4(1.0f), Bounds(), false},
  };
  for (const Case& c : cases) EXPECT_EQ(BelowShadowTexel(c.world, c.box, texel), c.below) << c.what;
}

}  // namespace
