/*
 * Runs a crowd into props built from JSON snippets, or lets props move on their own, and checks
 * the effect on units and props. Tests with a crowd store its tiers, load the scene and then call
 * RunInto, whose captured units Dead counts later. The barrier and path tests start no run and
 * need only a loaded scene.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/physics/Collider.h"
#include "game/core/LayersAndTagsUtility.h"
#include "game/world/MoveObject.h"
#include "game/world/Obstacle1Time.h"
#include "game/world/ObstacleBarrier.h"
#include "game/world/PhysicButton.h"
#include "tests/game/combat/CrowdScene.h"

using engine::Vec3;

namespace {

class ObstacleTest : public CrowdScene {
 protected:
  // Steps one frame at a time, at 60 frames per second, until the condition holds: 3 seconds allow
  // at most 180 frames. The condition is tested before each frame, so one that already holds costs
  // none, and once more at the end, so the last frame counts.
  template <class Pred>
  bool StepUntil(Pred done, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i) tw.Frames(1);
    return done();
  }
  // A trigger box across the track at z, carrying the given component (JSON fields included).
  static std::string Across(const std::string& name, float z, const std::string& component,
                            const std::string& layer = "Obstacle") {
    // The component text is pasted in unescaped and must be a complete JSON object. The box is 1
    // high around y 0.5, so it spans y 0 to 1, and at z 3 it reaches from 2.85 to 3.15.
    return R"({"name": ")" + name + R"(", "layer": ")" + layer + R"(", "position": [0, 0.5, )" +
           std::to_string(z) +
           R"(], "components": [{"type": "BoxCollider", "isTrigger": true, "size": [12, 1, 0.3]}, )" +
           component + "]}";
  }
  template <class T>
  T* Get(const std::string& name) {
    engine::GameObject* go = tw->Find(name);
    return go ? go->GetComponent<T>() : nullptr;
  }
  // Counts over the units captured by RunInto, so before that call the result is 0.
  int Dead() {
    int n = 0;
    for (CharacterBase* u : units)
      if (u->CharacterState() == CharacterState::Dead) ++n;
    return n;
  }
  // The unit list is a snapshot taken once the run has started and is not refreshed, so units that
  // die later stay in it and can be counted.
  void RunInto() {
    StartRun();
    units = Units(crowd().playersInGame);
    InputAdapter::InputZ = 1;
  }
  std::vector<CharacterBase*> units;
};

// What each prop does to the units of a crowd of three running through it.
struct PropCase {
  const char* component;
  int deaths;
  bool jumped;
};

// ObstacleTest already brings in the test base class, so only the parameter interface is added
// here; TestWithParam would bring in that base a second time.
class PropEffectTest : public ObstacleTest, public testing::WithParamInterface<PropCase> {};

TEST_P(PropEffectTest, ActsOnEveryPlayerUnitThatRunsThrough) {
  StoreTiers({0, 0, 0});
  Load(Across("Prop", 3.0f, GetParam().component));
  RunInto();
  float highest = 0.0f;
  // 90 frames are 1.5 seconds. The height is sampled after each frame because a unit may have
  // landed again by the end.
  for (int i = 0; i < 90; ++i) {
    tw.Frames(1);
    for (CharacterBase* u : units) highest = std::max(highest, u->GetTransform().Position().y);
  }
  EXPECT_EQ(Dead(), GetParam().deaths);
  EXPECT_EQ(highest > 1.0f, GetParam().jumped) << "highest point " << highest;
}

// With three units crossing, the one-shot obstacle kills one and leaves two, while the obstacle
// and the barrier kill all three.
INSTANTIATE_TEST_SUITE_P(Props, PropEffectTest,
                         testing::Values(PropCase{R"({"type": "Obstacle"})", 3, false},
                                         PropCase{R"({"type": "Obstacle1Time", "animTime": 0.2})", 1, false},
                                         PropCase{R"({"type": "ObstacleBarrier"})", 3, false},
                                         PropCase{R"({"type": "Trampoline"})", 0, true}));

TEST_F(ObstacleTest, ContactsOffThePlayerLayerAreIgnored) {
  StoreTiers({0, 0, 0});
  Load(Across("Prop", 3.0f, R"({"type": "Obstacle"})"));
  RunInto();
  // The layer changes before the units reach the prop. The 1.5 seconds that follow match the 90
  // frames in which the same prop kills three units on their usual layer.
  for (CharacterBase* u : units) u->GetGameObject().SetLayer(LayersAndTagsUtility::Enemy());
  tw.Seconds(1.5f);
  EXPECT_EQ(Dead(), 0);
}

TEST_F(ObstacleTest, AOneShotObstacleStrikesOnceTheShortWayRound) {
  StoreTiers({0, 0});
  Load(R"({"name": "Blade", "layer": "Obstacle", "position": [0, 0.5, 30], "rotation": [0, 10, 0],
           "components": [{"type": "BoxCollider", "isTrigger": true, "size": [12, 1, 0.3]},
                          {"type": "Obstacle1Time", "endAngle": [0, 350, 0], "animTime": 1}]})");
  RunInto();
  auto* blade = Get<Obstacle1Time>("Blade");
  engine::Collider& first = *units[0]->GetGameObject().GetComponent<engine::Collider>();
  engine::Collider& second = *units[1]->GetGameObject().GetComponent<engine::Collider>();
  // The contacts are delivered by hand, with the blade far down the track at z 30, so the test
  // decides which unit touches it first.
  blade->OnTriggerEnter(first);
  tw.Frames(1);
  // A direct call would reach the blade even with its collider off, so the guard stands in for
  // physics, which reports no contacts for a disabled collider.
  if (blade->collider->Enabled()) blade->OnTriggerEnter(second);
  EXPECT_EQ(units[0]->CharacterState(), CharacterState::Dead);
  EXPECT_NE(units[1]->CharacterState(), CharacterState::Dead);
  EXPECT_FALSE(blade->collider->Enabled());
  tw.Seconds(0.5f);
  // halfway from 10 to 350 backwards is 0, not 180
  const float y = blade->GetTransform().LocalEulerAngles().y;
  // The angle may read just above 0 or just below 360, so the distance to the nearer end is
  // compared: 359.7 counts as 0.3.
  EXPECT_LT(std::min(y, 360.0f - y), 2.0f) << y;
  tw.Seconds(0.6f);
  EXPECT_NEAR(blade->GetTransform().LocalEulerAngles().y, 350.0f, 0.01f);
}

TEST_F(ObstacleTest, ABarrierRestsAndSwingsBetweenItsPoses) {
  Load(R"({"name": "Barrier", "position": [0, 0, 30], "children": [{"id": "arm", "name": "Arm"}],
           "components": [{"type": "ObstacleBarrier", "rotatingPart": {"ref": "arm"}, "rot1": [0, 0, 0],
                           "rot2": [0, 0, 80], "firstWait": 0.5, "timeWait1": 0.5, "time12": 1,
                           "timeWait2": 0.5, "time21": 1}]})");
  auto* barrier = Get<ObstacleBarrier>("Barrier");
  auto z = [&] { return barrier->rotatingPart->LocalEulerAngles().z; };
  // (seconds from now, expected z): first wait and rest at rot1, halfway there, rest at rot2, halfway back
  const std::pair<float, float> timeline[] = {
      {0.9f, 0.0f}, {0.6f, 40.0f}, {0.8f, 80.0f}, {0.7f, 40.0f}, {1.0f, 0.0f}};
  // The steps add up to 0.9, 1.5, 2.3, 3.0 and 4.0 seconds. The barrier rests until 1.0 (0.5 +
  // 0.5), swings out until 2.0, rests until 2.5 and swings back until 3.5, so 1.5 and 3.0 fall
  // midway through a swing.
  for (const auto& [seconds, expected] : timeline) {
    tw.Seconds(seconds);
    EXPECT_NEAR(z(), expected, 3.0f) << "at " << tw->GetTime().time;
  }
}

TEST_F(ObstacleTest, ASineBarrierIsAtItsMidPoseOnMultiplesOfPi) {
  Load(
      R"({"name": "Barrier", "components": [{"type": "ObstacleBarrier", "useSinus": true, "sinusHalfPeriod": 2}]})");
  auto* barrier = Get<ObstacleBarrier>("Barrier");
  const double pi = 3.14159265358979;
  // The expected values fit (sin t + 1) / 2, which gives 0.5 wherever the sine is 0 and 1 at its
  // peak.
  for (double t : {0.0, pi, 2 * pi}) EXPECT_NEAR(barrier->SinusK(t), 0.5f, 1e-4f) << t;
  EXPECT_NEAR(barrier->SinusK(pi / 2), 1.0f, 1e-4f);
}

TEST_F(ObstacleTest, AButtonFiresItsActionsOnceAndSinks) {
  StoreTiers({0, 0, 0});
  Load(Across("Button", 3.0f,
              R"({"type": "PhysicButton", "scaleFrom": 1, "scaleTo": 0.2, "animationDuration": 0.3,
                  "buttonActions": [{"target": {"ref": "door"}, "method": "SetActive", "arg": true}]})") +
       R"(, {"id": "door", "name": "Door", "active": false, "components": [{"type": "MoveObject"}]})");
  auto* button = Get<PhysicButton>("Button");
  // The JSON sets no buttonT, so the button's own transform is assigned here before the run, and
  // its y scale is the one checked below.
  button->buttonT = &button->GetTransform();
  int fired = 0;
  auto listener = button->buttonActions.AddListener([&] { ++fired; });
  RunInto();
  ASSERT_TRUE(StepUntil([&] { return button->wasTriggered; }, 3));
  // One second outlasts the 0.3 second animation and gives the other units time to cross as well.
  tw.Seconds(1.0f);
  EXPECT_EQ(fired, 1) << "three units crossed it";
  EXPECT_TRUE(tw->Find("Door")->ActiveSelf());
  EXPECT_FLOAT_EQ(button->GetTransform().LocalScale().y, 0.2f);
  // Calling the action directly after the button has triggered must not reach the listener again.
  button->DoIt();
  EXPECT_EQ(fired, 1);
}

TEST_F(ObstacleTest, APathTravelsItsPointsAndAPathOfZeroTimesStillYields) {
  Load(R"({"name": "Mover", "components": [{"type": "MoveObject", "movePointDatas": [
             {"point": [2, 0, 0], "timeToPoint": 1}, {"point": [0, 0, 0], "timeToPoint": 1, "waitAtPoint": 0.5}]}]},
          {"name": "Jumper", "components": [{"type": "MoveObject", "movePointDatas": [
             {"point": [1, 0, 0]}, {"point": [3, 0, 0]}]}]})");
  // Mover goes from 0 to 2 in the first second, so it is at 1 after 0.5 seconds and again at 1.5,
  // halfway back. Its wait belongs to the second point, reached only at 2.0, after the last check.
  tw.Seconds(0.5f);
  EXPECT_NEAR(tw->Find("Mover")->GetTransform().LocalPosition().x, 1.0f, 0.1f);
  tw.Seconds(1.0f);
  EXPECT_NEAR(tw->Find("Mover")->GetTransform().LocalPosition().x, 1.0f, 0.1f) << "on its way back";
  // every frame the zero-time path makes one round and ends at its last point
  EXPECT_FLOAT_EQ(tw->Find("Jumper")->GetTransform().LocalPosition().x, 3.0f);
}

}  // namespace
