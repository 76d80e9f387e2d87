/*
 * Checks the castle's door motions, its health and the points it hands out. Most tests use a bare
 * castle with two wings, whose motions run as routines between stored poses, while the last one
 * compares the shipped castle with its own hierarchy. Health belongs to the class and is read and
 * set without an object; dropping to zero or below starts the destroy motion, and wasDestroyed
 * keeps that from happening again. A motion has to play out before the next one starts, or both
 * would turn the same wings.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/routines/Scheduler.h"
#include "engine/testing/TestWorld.h"
#include "game/world/Castle.h"
#include "support/TestPaths.h"

using engine::Json;
using engine::Vec3;

namespace {

// A castle with its two wings and nothing else. The wings start turned away from every pose, and each
// motion's curve is a constant, so the progress seen mid-motion names the curve that drove it.
const char* const kCastle = R"({"objects": [
  {"name": "Castle", "components": [{"type": "Castle",
      "openTime": 0.3, "closeTime": 0.5, "destroyTime": 0.2,
      "openCurve": {"keys": [{"time": 0, "value": 0.25}]},
      "closeCurve": {"keys": [{"time": 0, "value": 0.5}]},
      "destroyCurve": {"keys": [{"time": 0, "value": 0.75}]},
      "doorL": {"ref": "l"}, "leftClosed": [0, 10, 0], "leftOpened": [0, -90, 0], "leftDestroyed": [80, -10, 6],
      "doorR": {"ref": "r"}, "rightClosed": [0, -10, 0], "rightOpened": [0, 90, 0], "rightDestroyed": [80, 10, -6]}],
   "children": [{"id": "l", "name": "DoorL", "rotation": [0, 45, 0]},
                {"id": "r", "name": "DoorR", "rotation": [0, -45, 0]}]}]})";

// Same rotation (either sign of the quaternion).
void ExpectPose(const engine::Transform& t, const Vec3& euler, const std::string& what) {
  // A quaternion and its negative are the same turn, so the absolute dot product is 1 for equal
  // rotations. Comparing Euler angles directly would fail where two sets of angles describe one
  // pose.
  const float dot = std::abs(glm::dot(t.LocalRotation(), engine::math::EulerToQuat(euler)));
  EXPECT_NEAR(dot, 1.0f, 1e-5f) << what << ": expected Euler " << euler.x << ", " << euler.y << ", "
                                << euler.z << " got " << t.LocalEulerAngles().x << ", "
                                << t.LocalEulerAngles().y << ", " << t.LocalEulerAngles().z;
}

class CastleTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(tw.LoadSceneJson(Json::parse(kCastle)), nullptr);
    // The tests rely on this frame: in it the door takes its closed pose.
    tw.Frames(1);
    ASSERT_NE(Castle::Instance(), nullptr);
  }
  Castle& castle() { return *Castle::Instance(); }
  // The wings are looked up through the singleton on each call, so they are those of the castle in
  // the current world.
  engine::Transform& left() { return *castle().doorL; }
  engine::Transform& right() { return *castle().doorR; }
  engine::TestWorld tw;
};

TEST_F(CastleTest, FirstFrameClosesTheDoor) {
  // The wings were loaded at 45 and -45 degrees, so 10 and -10 can't be left over from the scene.
  ExpectPose(left(), {0, 10, 0}, "left");
  ExpectPose(right(), {0, -10, 0}, "right");
}

TEST_F(CastleTest, EachMotionBlendsTheStoredPosesByItsCurveAndEndsExactly) {
  struct Case {
    const char* name;
    // A member pointer lets one loop start all three motions on the same castle.
    void (Castle::*start)();
    float duration, k;
    Vec3 leftFrom, leftTo, rightFrom, rightTo;
  } cases[] = {
      {"open", &Castle::OpenDoor, 0.3f, 0.25f, {0, 10, 0}, {0, -90, 0}, {0, -10, 0}, {0, 90, 0}},
      {"close", &Castle::CloseDoor, 0.5f, 0.5f, {0, -90, 0}, {0, 10, 0}, {0, 90, 0}, {0, -10, 0}},
      {"destroy", &Castle::DestroyDoor, 0.2f, 0.75f, {0, 10, 0}, {80, -10, 6}, {0, -10, 0}, {80, 10, -6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    left().SetLocalEulerAngles({30, 30, 30});  // motions start from the stored poses, not from here
    right().SetLocalEulerAngles({30, 30, 30});
    (castle().*c.start)();
    // angles are blended as numbers, component by component
    const Vec3 leftMid = c.leftFrom + (c.leftTo - c.leftFrom) * c.k;
    // For opening, the left wing's y is 10 + (-90 - 10) * 0.25 = -15. For destroying, its x is 80
    // * 0.75 = 60.
    const Vec3 rightMid = c.rightFrom + (c.rightTo - c.rightFrom) * c.k;
    // No time has passed since the start, so the call itself takes the first step.
    ExpectPose(left(), leftMid, "left, first step");
    ExpectPose(right(), rightMid, "right, first step");
    tw.Seconds(c.duration - 0.05f);
    // The curve is constant, so the wing must still be at the same mid pose shortly before the
    // end.
    ExpectPose(left(), leftMid, "left, just before the end");
    tw.Seconds(0.1f);
    // The curve never reaches 1, so this pose can't come from it: the motion sets its end pose
    // itself when the time is up.
    ExpectPose(left(), c.leftTo, "left, end");
    ExpectPose(right(), c.rightTo, "right, end");
    // The next case needs a finished routine, or the old motion would go on writing to the wings.
    EXPECT_EQ(tw->Routines().Count(), 0u);
  }
}

TEST_F(CastleTest, ZeroDurationSetsTheEndPoseOnTheFirstStep) {
  castle().openTime = 0;
  castle().OpenDoor();
  // Both wings are open though no frame has run since the call.
  ExpectPose(left(), {0, -90, 0}, "left");
  ExpectPose(right(), {0, 90, 0}, "right");
}

TEST_F(CastleTest, CurveValuesOutsideZeroToOneAreClamped) {
  struct Case {
    float value;
    Vec3 left;
  } cases[] = {{1.7f, {0, -90, 0}}, {-0.3f, {0, 10, 0}}};
  for (const Case& c : cases) {
    // A single key makes the curve constant, so the first step already shows the clamped value:
    // 1.7 gives the opened pose, -0.3 the closed one.
    castle().openCurve = engine::AnimationCurve({{0, c.value, 0, 0}});
    castle().OpenDoor();
    ExpectPose(left(), c.left, "curve value " + std::to_string(c.value));
    // Opening takes 0.3 s, so this lets it end before the next case.
    tw.Seconds(0.4f);
  }
}

TEST_F(CastleTest, HealthAtZeroOrBelowBreaksTheDoorOnce) {
  EXPECT_FLOAT_EQ(Castle::Health(), 1.0f) << "health on creation";
  Castle::SetHealth(0.5f);
  EXPECT_FALSE(castle().wasDestroyed);
  // A loss of health above zero starts no motion.
  EXPECT_EQ(tw->Routines().Count(), 0u);

  Castle::SetHealth(0.0f);  // 0 breaks it: the test is "0 or less"
  EXPECT_TRUE(castle().wasDestroyed);
  EXPECT_FLOAT_EQ(Castle::Health(), 0.0f);
  // One routine turns both wings.
  EXPECT_EQ(tw->Routines().Count(), 1u) << "the destroy motion runs";
  tw.Seconds(0.3f);
  ExpectPose(left(), {80, -10, 6}, "left broken");
  ExpectPose(right(), {80, 10, -6}, "right broken");

  Castle::SetHealth(1.0f);  // re-armed for another attack, but a broken door stays broken
  // The second drop below zero must neither start a motion nor clear the flag. The value is kept
  // as given and not cut off at zero.
  Castle::SetHealth(-3.0f);
  EXPECT_FLOAT_EQ(Castle::Health(), -3.0f) << "only the number changes";
  EXPECT_TRUE(castle().wasDestroyed);
  EXPECT_EQ(tw->Routines().Count(), 0u) << "no second destroy motion";
}

TEST(CastleWithoutSceneTest, PointsAndHealthReadEmptyAndTheErrorIsLogged) {
  engine::TestWorld tw;
  // The capture must exist before the first read, which is where the error is expected.
  engine::LogCapture log;
  EXPECT_EQ(Castle::DoorFightPoint(), nullptr);
  EXPECT_FLOAT_EQ(Castle::Health(), 0.0f);
  // Without a castle the call must simply return.
  Castle::SetHealth(0.0f);  // nothing to break
  EXPECT_TRUE(log.Contains("Instance of Castle Singleton hasn't been found"));
}

// The shipped castle: every point is set, and the class-wide reads hand out the instance's transforms.
TEST(CastleTemplateTest, ClassWidePointsAreTheTemplatesTransforms) {
  engine::TestWorld tw(engine::WorldConfig{MC_TEST_ASSETS_DIR, 1});
  engine::GameObject* go = tw.Spawn("Castle");
  ASSERT_NE(go, nullptr);
  tw.Frames(1);
  EXPECT_EQ(go->Tag(), "Custle");
  const engine::Transform& root = go->GetTransform();
  // Pairs a path in the hierarchy with the static getter that should return it, so two swapped
  // references in the template would show up as a mismatch.
  struct Case {
    const char* path;
    engine::Transform* (*read)();
  } cases[] = {
      {"Points/EnemiesStartPos", &Castle::EnemiesStartPos}, {"Points/PlayerRunPos", &Castle::PlayerRunPos},
      {"Points/PlayerThrowPos", &Castle::PlayerThrowPos},   {"Points/VfxPoints", &Castle::VfxPointParent},
      {"Points/DoorFightPoint", &Castle::DoorFightPoint},   {"Points/DoorLookPoint", &Castle::DoorLookPoint},
      {"Points/CameraPoint", &Castle::CameraPoint},
  };
  for (const Case& c : cases) {
    engine::Transform* expected = root.Find(c.path);
    ASSERT_NE(expected, nullptr) << c.path;
    EXPECT_EQ(c.read(), expected) << c.path;
  }
  // Three is a lower limit; more spots may be added.
  EXPECT_GE(Castle::VfxPointParent()->ChildCount(), 3) << "spots of the win effects";
  Castle& castle = *Castle::Instance();
  EXPECT_EQ(castle.doorL.Get(), root.Find("Gate/DoorL"));
  EXPECT_EQ(castle.doorR.Get(), root.Find("Gate/DoorR"));
  // the defenders come from in front of the gate, and the units strike it from the front
  EXPECT_LT(Castle::EnemiesStartPos()->Position().z, Castle::DoorFightPoint()->Position().z);
  EXPECT_LT(Castle::DoorFightPoint()->Position().z, Castle::DoorLookPoint()->Position().z);

  castle.OpenDoor();
  // The wait comes from the template's own duration, so the test holds when openTime is tuned.
  tw.Seconds(castle.openTime + 0.05f);
  ExpectPose(*castle.doorL, castle.leftOpened, "left opened");
  castle.CloseDoor();
  tw.Seconds(castle.closeTime + 0.05f);
  ExpectPose(*castle.doorR, castle.rightClosed, "right closed");
}

}  // namespace
