/*
 * Checks the rotation, angle, random and event helpers against results worked out by hand. Euler
 * angles are in degrees, and rotations are compared by the angle between two quaternions, because
 * different Euler triples can describe the same rotation. The random test runs two equally seeded
 * generators in lockstep, and the event test changes the subscriber list while the event is being
 * invoked.
 */
#include <gtest/gtest.h>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"

using namespace engine;

namespace {

void ExpectSameRotation(const Quat& a, const Quat& b) {
  EXPECT_LT(math::QuatAngle(a, b), 1e-2f) << "rotations differ by " << math::QuatAngle(a, b) << " degrees";
}

TEST(MathTest, EulerOrderIsZThenXThenY) {
  const Vec3 e(30, 45, 60);
  // The rightmost factor acts first: a vector is turned 60 degrees about z, then 30 about x, then
  // 45 about y.
  const Quat expected = glm::angleAxis(glm::radians(45.0f), Vec3(0, 1, 0)) *
                        glm::angleAxis(glm::radians(30.0f), Vec3(1, 0, 0)) *
                        glm::angleAxis(glm::radians(60.0f), Vec3(0, 0, 1));
  ExpectSameRotation(math::EulerToQuat(e), expected);
  // a positive yaw turns +z towards +x
  const Vec3 f = math::EulerToQuat({0, 90, 0}) * Vec3(0, 0, 1);
  EXPECT_NEAR(f.x, 1.0f, 1e-5);
  EXPECT_NEAR(f.z, 0.0f, 1e-5);
}

TEST(MathTest, EulerRoundTripsIntoZeroTo360) {
  // Negative angles, a double turn and a pitch near 90 must all come back within [0, 360), as an
  // equivalent triple if not the same one.
  const Vec3 cases[] = {{0, 0, 0},      {10, 20, 30}, {-10, -20, -30},
                        {80, 170, 350}, {0, 720, 0},  {45, -45, 181}};
  for (const Vec3& e : cases) {
    const Quat q = math::EulerToQuat(e);
    const Vec3 back = math::QuatToEuler(q);
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(back[i], 0.0f);
      EXPECT_LT(back[i], 360.0f);
    }
    ExpectSameRotation(math::EulerToQuat(back), q);
  }
  const Vec3 plain = math::QuatToEuler(math::EulerToQuat({10, 20, 30}));
  EXPECT_NEAR(plain.x, 10, 1e-3);
  EXPECT_NEAR(plain.y, 20, 1e-3);
  EXPECT_NEAR(plain.z, 30, 1e-3);
  const Vec3 negative = math::QuatToEuler(math::EulerToQuat({0, -90, 0}));
  EXPECT_NEAR(negative.y, 270, 1e-3);
  // straight down: the pitch is exactly 90 and the rotation still round-trips
  const Quat down = math::EulerToQuat({90, 30, 0});
  ExpectSameRotation(math::EulerToQuat(math::QuatToEuler(down)), down);
}

TEST(MathTest, AngleHelpersGoTheShortWay) {
  struct Case {
    // The result is not wrapped: 350 to 10 is a step of +20, so halfway is 360, not 0. A gap of
    // exactly 180 goes upwards (90 to 270), and t = 2 stops at the target.
    float a, b, t, lerp;
  } cases[] = {
      {350, 10, 0.5f, 360}, {10, 350, 0.5f, 0}, {0, 180, 0.5f, 90}, {90, -90, 1, 270}, {0, 90, 2, 90}};
  for (const auto& c : cases) EXPECT_NEAR(math::LerpAngle(c.a, c.b, c.t), c.lerp, 1e-4) << c.a << "->" << c.b;
  EXPECT_NEAR(math::DeltaAngle(350, 10), 20, 1e-4);
  EXPECT_NEAR(math::DeltaAngle(10, 350), -20, 1e-4);
  EXPECT_FLOAT_EQ(math::MoveTowards(0.0f, 10.0f, 3.0f), 3.0f);
  EXPECT_FLOAT_EQ(math::MoveTowards(0.0f, 1.0f, 3.0f), 1.0f);
  EXPECT_FLOAT_EQ(math::Clamp01(-1), 0);
  EXPECT_FLOAT_EQ(math::Lerp(2, 4, 0.25f), 2.5f);
  EXPECT_FLOAT_EQ(math::PingPong(3, 2), 1);
  EXPECT_FLOAT_EQ(math::Repeat(-1, 3), 2);
}

TEST(MathTest, LookRotationFacesForward) {
  const Vec3 dir = glm::normalize(Vec3(1, 0, 1));
  const Vec3 f = math::LookRotation(dir) * Vec3(0, 0, 1);
  EXPECT_NEAR(glm::length(f - dir), 0, 1e-5);
  EXPECT_NEAR(math::QuatToEuler(math::LookRotation(dir)).y, 45, 1e-3);
}

TEST(RandomTest, SameSeedSameSequenceAndRangesHold) {
  Random a(42), b(42);
  for (int i = 0; i < 100; ++i) {
    // The integer range leaves out its upper bound, while the float range may return it.
    const int x = a.Range(3, 7);
    EXPECT_EQ(x, b.Range(3, 7));
    EXPECT_GE(x, 3);
    EXPECT_LT(x, 7);
    const float f = a.Range(-1.0f, 1.0f);
    EXPECT_EQ(f, b.Range(-1.0f, 1.0f));
    EXPECT_GE(f, -1.0f);
    EXPECT_LE(f, 1.0f);
  }
  EXPECT_EQ(a.Range(5, 5), 5);
}

TEST(EventTest, InvokesInOrderAndSurvivesUnsubscribeWhileInvoking) {
  Event<int> e;
  std::vector<int> seen;
  // Declared before its callback, which captures the handle by reference to unsubscribe itself.
  Subscription second;
  Subscription first = e.Subscribe([&](int v) { seen.push_back(v); });
  second = e.Subscribe([&](int v) {
    seen.push_back(v * 10);
    e.Unsubscribe(second);
  });
  Subscription third = e.Subscribe([&](int v) { seen.push_back(v * 100); });
  e.Invoke(1);
  e.Invoke(2);
  EXPECT_EQ(seen, (std::vector<int>{1, 10, 100, 2, 200}));
  EXPECT_EQ(e.Count(), 2u);
}

}  // namespace
