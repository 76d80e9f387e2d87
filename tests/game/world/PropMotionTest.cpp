#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/AnimationCurve.h"
#include "engine/testing/TestWorld.h"
#include "game/world/BoxPushAnimation.h"
#include "game/world/ObjectRotateControl.h"
#include "game/world/RotatingObject.h"
#include "support/TestPaths.h"

using engine::Vec3;

namespace {

class PropMotion {
 public:
  PropMotion() : tw(engine::WorldConfig{MC_TEST_ASSETS_DIR, 1}) {}
  engine::GameObject* Load(const std::string& objects) {
    std::vector<engine::DataError> errors;
    EXPECT_NE(tw.LoadSceneJson(engine::Json::parse(R"({"objects": [)" + objects + "]}"), "Props",
                               engine::LoadSceneMode::Single, &errors),
              nullptr);
    for (const auto& e : errors) ADD_FAILURE() << e.ToString();
    return tw->Find("Prop");
  }
  engine::TestWorld tw;
};

// The same orientation, whichever Euler angles describe it.
void ExpectSameTurn(const Vec3& actualEuler, const Vec3& expectedEuler) {
  const float dot =
      std::abs(glm::dot(engine::math::EulerToQuat(actualEuler), engine::math::EulerToQuat(expectedEuler)));
  EXPECT_NEAR(dot, 1.0f, 1e-4f) << "actual (" << actualEuler.x << ", " << actualEuler.y << ", "
                                << actualEuler.z << "), expected (" << expectedEuler.x << ", "
                                << expectedEuler.y << ", " << expectedEuler.z << ")";
}

struct SpinCase {
  Vec3 start, rotateVector;
  float seconds;
  Vec3 expected;
};
class RotatingObjectTest : public testing::TestWithParam<SpinCase> {};

// Turns at rotateVector degrees per second about the object's own axes.
TEST_P(RotatingObjectTest, TurnsAboutItsOwnAxes) {
  const SpinCase& c = GetParam();
  PropMotion m;
  engine::GameObject* prop = m.Load(R"({"name": "Prop", "components": [{"type": "RotatingObject"}]})");
  prop->GetTransform().SetLocalEulerAngles(c.start);
  prop->GetComponent<RotatingObject>()->rotateVector = c.rotateVector;
  m.tw.Seconds(c.seconds);
  ExpectSameTurn(prop->GetTransform().LocalEulerAngles(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Spins, RotatingObjectTest,
                         testing::Values(SpinCase{{0, 0, 0}, {0, 90, 0}, 0.5f, {0, 45, 0}},
                                         SpinCase{{0, 0, 0}, {0, -90, 0}, 1.0f, {0, 270, 0}},
                                         // own z after a quarter yaw: not the world's z
                                         SpinCase{{0, 90, 0}, {0, 0, 90}, 0.5f, {0, 90, 45}},
                                         SpinCase{{0, 0, 0}, {0, 0, 0}, 1.0f, {0, 0, 0}}));

struct TurnCase {
  bool loop;
  float yaw, speed, seconds;
  float spin;  // a RotatingObject's own yaw per second on the same object
  float expectedYaw;
};
class ObjectRotateControlTest : public testing::TestWithParam<TurnCase> {};

// Turns by _rotateValue over _rotateSpeed seconds, relative and on top of other motions, full angles
// allowed; with _isLoop each turn starts where the last ended.
TEST_P(ObjectRotateControlTest, TurnsByItsValueOverItsTime) {
  const TurnCase& c = GetParam();
  PropMotion m;
  engine::GameObject* prop = m.Load(
      R"({"name": "Prop", "rotation": [0, 10, 0], "components": [{"type": "RotatingObject", "rotateVector": [0, )" +
      std::to_string(c.spin) + R"(, 0]}, {"type": "ObjectRotateControl", "_isLoop": )" +
      (c.loop ? "true" : "false") + R"(, "_rotateValue": [0, )" + std::to_string(c.yaw) +
      R"(, 0], "_rotateSpeed": )" + std::to_string(c.speed) + "}]}");
  m.tw.Seconds(c.seconds);
  ExpectSameTurn(prop->GetTransform().LocalEulerAngles(), {0, c.expectedYaw, 0});
}

INSTANTIATE_TEST_SUITE_P(Turns, ObjectRotateControlTest,
                         testing::Values(TurnCase{false, 90, 1, 0.5f, 0, 10 + 45},
                                         TurnCase{false, 90, 1, 3.0f, 0, 10 + 90},          // stops
                                         TurnCase{true, 90, 1, 2.5f, 0, 10 + 225},          // loops on
                                         TurnCase{false, 450, 1, 0.5f, 0, 10 + 225},        // past 360
                                         TurnCase{false, 90, 1, 1.0f, 30, 10 + 90 + 30}));  // additive

struct PumpCase {
  float seconds;
  float expectedScaleZ;
};
class SpecialBoxPushAnimationTest : public testing::TestWithParam<PumpCase> {};

// The spring's z scale follows the curve over time in periods (0..1 maps to min..max, clamped) and
// the box stays on the spring's moving end.
TEST_P(SpecialBoxPushAnimationTest, TheSpringPumpsAndCarriesTheBox) {
  const PumpCase& c = GetParam();
  PropMotion m;
  engine::GameObject* prop = m.Load(R"(
    {"name": "Prop", "components": [{"type": "SpecialBoxPushAnimation", "stringT": {"ref": "spring"},
      "pointA": {"ref": "end"}, "pointB": {"ref": "box"}, "stringMinScale": 1, "stringMaxScale": 3, "period": 2}],
     "children": [{"id": "spring", "name": "Spring", "children": [{"id": "end", "name": "End", "position": [0, 0, 1]}]}]},
    {"id": "box", "name": "Box", "position": [5, 5, 5]})");
  auto* pump = prop->GetComponent<SpecialBoxPushAnimation>();
  // up over one unit of curve time, then 1.5 (clamped to 1), repeating every two units
  pump->animationCurve =
      engine::AnimationCurve({{0, 0, 1, 1}, {1, 1, 1, 1}, {1.5f, 1.5f, 1, 1}, {2, 0, 0, 0}},
                             engine::AnimationCurve::WrapMode::Clamp, engine::AnimationCurve::WrapMode::Loop);
  m.tw.Seconds(c.seconds);
  engine::Transform& spring = m.tw->Find("Prop/Spring")->GetTransform();
  EXPECT_NEAR(spring.LocalScale().z, c.expectedScaleZ, 0.05f);
  EXPECT_FLOAT_EQ(spring.LocalScale().x, 1.0f);
  const Vec3 box = m.tw->Find("Box")->GetTransform().Position();
  EXPECT_LT(glm::distance(box, m.tw->Find("Prop/Spring/End")->GetTransform().Position()), 1e-4f);
  EXPECT_NEAR(box.z, c.expectedScaleZ, 0.05f) << "the end point moves with the spring";
}

INSTANTIATE_TEST_SUITE_P(Pumps, SpecialBoxPushAnimationTest,
                         testing::Values(PumpCase{1.0f, 2.0f},    // curve time 0.5: half way
                                         PumpCase{2.0f, 3.0f},    // curve time 1: fully out
                                         PumpCase{2.6f, 3.0f},    // 1.3: the curve's 1.3 clamps
                                         PumpCase{5.0f, 2.0f}));  // 2.5 wraps to 0.5

}  // namespace
