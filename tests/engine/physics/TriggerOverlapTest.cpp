#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/engine/physics/PhysicsFixtures.h"

using namespace engine;
using namespace physics_test;

namespace {

enum class Shape { Box, Sphere, Capsule };

GameObject* MakeShape(World& w, const std::string& name, Shape shape, float size, Vec3 at, bool trigger) {
  switch (shape) {
    case Shape::Box:
      return MakeBox(w, name, at, Vec3(size), trigger);
    case Shape::Sphere:
      return MakeSphere(w, name, at, size, trigger);
    case Shape::Capsule: {
      GameObject* go = w.CreateObject(name);
      go->GetTransform().SetPosition(at);
      auto* c = go->AddComponent<CapsuleCollider>();
      c->SetRadius(size);
      c->SetHeight(3);
      c->SetTrigger(trigger);
      return go;
    }
  }
  return nullptr;
}

struct OverlapCase {
  const char* name;
  Shape still;
  float stillSize;  // box: edge, sphere and capsule: radius
  float stillYaw;
  Shape mover;
  float moverSize;
  bool moverIsTrigger;  // else the still shape is the trigger
  float reach;          // the shapes overlap while the mover's centre is closer than this along x
};

class TriggerOverlapTest : public testing::TestWithParam<OverlapCase> {};

// A kinematic mover set 0.1 m further along x every step, from -3.05 to 3.05, across a still shape
// at the origin: the enter comes in the first step with the centre within reach, the exit in the
// first step past it, and nothing in between (deep inside, the pair is decided without Bullet's
// narrow phase).
TEST_P(TriggerOverlapTest, EnterAndExitComeInTheStepsTheShapesMeetAndPart) {
  const OverlapCase& c = GetParam();
  TestWorld tw;
  GameObject* still = MakeShape(tw.world(), "still", c.still, c.stillSize, {0, 0, 0}, !c.moverIsTrigger);
  still->GetTransform().SetEulerAngles({0, c.stillYaw, 0});
  auto* stillLog = still->AddComponent<ContactLog>();
  GameObject* mover = MakeShape(tw.world(), "mover", c.mover, c.moverSize, {-3.05f, 0, 0}, c.moverIsTrigger);
  auto* moverLog = mover->AddComponent<ContactLog>();
  AddBody(mover, true, false);
  int enterStep = -1, exitStep = -1, expectedEnter = -1, expectedExit = -1;
  for (int i = 0; i <= 61; ++i) {
    const float x = -3.05f + 0.1f * static_cast<float>(i);
    const bool inside = std::fabs(x) < c.reach;
    if (inside && expectedEnter < 0) expectedEnter = i;
    if (!inside && expectedEnter >= 0 && expectedExit < 0) expectedExit = i;
    mover->GetTransform().SetPosition({x, 0, 0});
    tw->Step(0.02f);
    if (enterStep < 0 && stillLog->Count("trigger-enter") > 0) enterStep = i;
    if (exitStep < 0 && stillLog->Count("trigger-exit") > 0) exitStep = i;
  }
  ASSERT_GT(expectedExit, expectedEnter + 5);  // the case passes deep inside
  EXPECT_EQ(enterStep, expectedEnter);
  EXPECT_EQ(exitStep, expectedExit);
  for (ContactLog* log : {stillLog, moverLog}) {
    EXPECT_EQ(log->Count("trigger-enter"), 1);
    EXPECT_EQ(log->Count("trigger-exit"), 1);
  }
}

const float kDiagonal = std::sqrt(2.0f);  // half the diagonal of a turned 2 m box

INSTANTIATE_TEST_SUITE_P(
    Shapes, TriggerOverlapTest,
    testing::Values(
        OverlapCase{"boxSphere", Shape::Box, 2, 0, Shape::Sphere, 0.5f, false, 1.5f},
        OverlapCase{"boxCapsule", Shape::Box, 2, 0, Shape::Capsule, 0.3f, false, 1.3f},
        OverlapCase{"boxBox", Shape::Box, 2, 0, Shape::Box, 1, false, 1.5f},
        OverlapCase{"sphereSphere", Shape::Sphere, 1, 0, Shape::Sphere, 0.5f, false, 1.5f},
        OverlapCase{"sphereCapsule", Shape::Sphere, 1, 0, Shape::Capsule, 0.3f, false, 1.3f},
        OverlapCase{"sphereBox", Shape::Sphere, 1, 0, Shape::Box, 1, false, 1.5f},
        OverlapCase{"capsuleSphere", Shape::Capsule, 0.5f, 0, Shape::Sphere, 0.5f, false, 1.0f},
        OverlapCase{"capsuleCapsule", Shape::Capsule, 0.5f, 0, Shape::Capsule, 0.3f, false, 0.8f},
        OverlapCase{"capsuleBox", Shape::Capsule, 0.5f, 0, Shape::Box, 1, false, 1.0f},
        OverlapCase{"turnedBoxSphere", Shape::Box, 2, 45, Shape::Sphere, 0.5f, false, kDiagonal + 0.5f},
        OverlapCase{"turnedBoxBox", Shape::Box, 2, 45, Shape::Box, 1, false, kDiagonal + 0.5f},
        OverlapCase{"movingTriggerThroughBox", Shape::Box, 2, 0, Shape::Sphere, 0.5f, true, 1.5f},
        OverlapCase{"movingTriggerThroughCapsule", Shape::Capsule, 0.5f, 0, Shape::Box, 1, true, 1.0f}),
    [](const auto& info) { return std::string(info.param.name); });

// A body that comes to rest inside a trigger and falls asleep stays inside: no exit while it sleeps.
TEST(TriggerOverlapTest, ASleepingBodyInsideATriggerStaysInside) {
  TestWorld tw;
  MakeFloor(tw.world());
  GameObject* zone = MakeBox(tw.world(), "zone", {0, 1, 0}, {4, 2, 4}, true);
  auto* log = zone->AddComponent<ContactLog>();
  GameObject* ball = MakeSphere(tw.world(), "ball", {0, 0.5f, 0}, 0.5f);
  Rigidbody* rb = AddBody(ball);
  tw.Frames(60);
  rb->Sleep();
  tw.Frames(300);
  EXPECT_TRUE(rb->IsSleeping());
  EXPECT_EQ(log->Count("trigger-enter"), 1);
  EXPECT_EQ(log->Count("trigger-exit"), 0);
}

}  // namespace
