// The slingshot mode's state machines, the ford, slow motion and the rope control, each in the smallest
// scene that shows the rule.
#include <gtest/gtest.h>

#include <string>

#include "engine/scene/Transform.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/Joystick.h"
#include "game/core/TempSaveLoad.h"
#include "game/flow/GameController.h"
#include "game/slingshot/CharacterMovementSystem.h"
#include "game/slingshot/CharacterTrigger.h"
#include "game/slingshot/EnemyStatusSystem.h"
#include "game/slingshot/FordSystem.h"
#include "game/slingshot/RopeControl.h"
#include "game/slingshot/SlowmoToggler.h"

using engine::Json;
using engine::Vec3;
using namespace Pelmora::Slingshot;

namespace {

// The id is also written as the name, so the same word works as a scene reference in the enemy
// list and in a lookup by name. Speed is 0 and gravity is off, so an enemy stays where it is put
// until a test gives it a speed, and no floor is needed.
std::string Enemy(const std::string& id, Vec3 at, int health) {
  return R"({"id": ")" + id + R"(", "name": ")" + id + R"(", "layer": "Enemy", "position": [)" +
         std::to_string(at.x) + "," + std::to_string(at.y) + "," + std::to_string(at.z) +
         R"(], "rotation": [0, 180, 0], "components": [
           {"type": "Rigidbody", "useGravity": false, "constraints": {"freezeRotationX": true, "freezeRotationY": true, "freezeRotationZ": true}},
           {"type": "CapsuleCollider", "center": [0, 0.45, 0], "radius": 0.3, "height": 0.9},
           {"type": "EnemyMovementSystem", "health": )" +
         std::to_string(health) + R"(, "Speed": 0}, {"type": "EnemyTrigger"}]})";
}
// The body is kinematic and its collider is a trigger, so contact is reported without pushing
// anything. The sphere of radius 0.7 and the enemy's capsule of radius 0.3 are centred at the same
// height, so the two touch once their positions are within 1.0 of each other on the ground plane.
std::string Unit(const std::string& id, Vec3 at) {
  return R"({"id": ")" + id + R"(", "name": ")" + id + R"(", "layer": "Player", "position": [)" +
         std::to_string(at.x) + "," + std::to_string(at.y) + "," + std::to_string(at.z) +
         R"(], "components": [
           {"type": "Rigidbody", "useGravity": false, "isKinematic": true},
           {"type": "SphereCollider", "isTrigger": true, "center": [0, 0.45, 0], "radius": 0.7},
           {"type": "CharacterMovementSystem"}, {"type": "CharacterTrigger"}]})";
}

// Loads small scenes from JSON text instead of level assets, and gives the tests typed access to
// the components in them.
class SlingshotTest : public testing::Test {
 protected:
  // A level with the game controller, the given objects and an enemy list of the given ids.
  void Load(const std::string& objects, const std::string& listed) {
    // Turns the comma-separated ids into JSON references and keeps their order: "far,near" becomes
    // {"ref": "far"},{"ref": "near"}. An empty string skips the loop and yields an empty list.
    std::string list;
    std::string rest = listed;
    for (size_t at = 0; !rest.empty();) {
      // For the last id no comma is found, so substr takes the whole remainder and the line that
      // shortens the rest sets it to empty, which ends the loop.
      at = rest.find(',');
      const std::string id = rest.substr(0, at);
      list += (list.empty() ? "" : ",") + std::string(R"({"ref": ")") + id + "\"}";
      rest = at == std::string::npos ? "" : rest.substr(at + 1);
    }
    // The objects text follows a comma, so it must hold at least one object or the JSON is
    // malformed. A failed assertion here returns from Load but does not stop the test that called
    // it.
    ASSERT_NE(tw.LoadSceneJson(Json::parse(R"({"objects": [
        {"name": "game", "components": [{"type": "TempSaveLoad"}, {"type": "GameController", "isSlingController": true}]},
        {"name": "status", "components": [{"type": "EnemyStatusSystem", "enemyMovementSystems": [)" +
                                           list + "]}]}," + objects + "]}")),
              nullptr);
    tw.Frames(1);
  }
  template <class T>
  T& Get(const char* name) {
    // Both pointers are dereferenced unchecked: the name must exist in the loaded scene and its
    // object must carry a T.
    return *tw->Find(name)->GetComponent<T>();
  }
  EnemyStatusSystem& Status() { return *EnemyStatusSystem::Instance(); }
  engine::TestWorld tw;
};

TEST_F(SlingshotTest, LandedUnitsTakeTheNearestFreeEnemyAndTheExtraOneIdles) {
  // The farther enemy is listed first, so a unit that simply took the first entry would fail; the
  // choice has to come from the distances, 10 against 20.
  Load(Unit("u1", {0, 0, 0}) + "," + Unit("u2", {0, 0, 0}) + "," + Unit("u3", {0, 0, 0}) + "," +
           Enemy("far", {0, 0, 20}, 3) + "," + Enemy("near", {0, 0, 10}, 3),
       "far,near");
  auto& u1 = Get<CharacterMovementSystem>("u1");
  auto& u2 = Get<CharacterMovementSystem>("u2");
  auto& u3 = Get<CharacterMovementSystem>("u3");
  EXPECT_EQ(u1.CharacterStates(), CharacterStates::Idle);
  // Entering MoveState is what picks the enemy, so the target can be checked at once without
  // running a frame.
  u1.SetState<MoveState>();
  EXPECT_EQ(u1.EnemyToFight.Get(), &Get<EnemyMovementSystem>("near"));
  // A taken enemy leaves the list. That is what sends the second unit to the far one although the
  // near one is still closer.
  EXPECT_FALSE(Status().Contains(&Get<EnemyMovementSystem>("near")));
  u2.SetState<MoveState>();
  EXPECT_EQ(u2.EnemyToFight.Get(), &Get<EnemyMovementSystem>("far"));
  EXPECT_TRUE(Status().enemyMovementSystems.empty());
  // With the list empty there is nobody to take, so the move ends in Idle with a null target, and
  // the units already walking are not disturbed.
  u3.SetState<MoveState>();
  EXPECT_EQ(u3.CharacterStates(), CharacterStates::Idle);
  EXPECT_EQ(u3.EnemyToFight.Get(), nullptr);
  EXPECT_EQ(u1.CharacterStates(), CharacterStates::Move);
}

TEST_F(SlingshotTest, WalkerReachesItsEnemyAndTheyFallTogetherAfterHealthPlusOneHits) {
  // Zero health is the edge case: a single hit has to kill. Each round loads the scene again, so
  // the unit and enemy are looked up anew.
  for (int health : {0, 2}) {
    Load(Unit("u", {0, 0, 0}) + "," + Enemy("e", {0, 0, 6}, health), "e");
    auto& unit = Get<CharacterMovementSystem>("u");
    engine::GameObject* enemy = tw->Find("e");
    unit.SetState<MoveState>();
    int frames = 0;
    // The limit of 600 frames turns a unit that never arrives into a failed assertion instead of
    // an endless loop.
    while (unit.CharacterStates() != CharacterStates::Fight && frames < 600) {
      tw.Frames(1);
      ++frames;
    }
    ASSERT_EQ(unit.CharacterStates(), CharacterStates::Fight) << health;
    EXPECT_LE(glm::length(unit.GetTransform().Position() - enemy->GetTransform().Position()),
              MoveState::FightDistance);
    // hits fall on every tenth frame: health + 1 of them kill, and not one fewer
    for (int i = 0; i < health * FightState::HitEveryFrames; ++i) tw.Frames(1);
    EXPECT_TRUE(enemy->ActiveSelf()) << health;
    // With health 2 the loop above ran 20 frames and the enemy still stood; these 11 take the
    // count to 31, past the third hit at frame 30. With health 0 the loop ran no frames and the
    // first hit falls within these 11.
    tw.Frames(FightState::HitEveryFrames + 1);
    EXPECT_FALSE(enemy->ActiveSelf()) << health;
    EXPECT_FALSE(unit.GetGameObject().ActiveSelf()) << health;
  }
}

TEST_F(SlingshotTest, FlyingUnitTouchingAnEnemyExplodesAndFlingsTheEnemiesAround) {
  Load(Unit("u", {0, 0, 0}) + "," + Enemy("hit", {0, 0, 12}, 3) + "," + Enemy("nearby", {3, 0, 12}, 3) + "," +
           Enemy("away", {0, 0, 30}, 3),
       "hit,nearby,away");
  auto& unit = Get<CharacterMovementSystem>("u");
  engine::GameObject* hit = tw->Find("hit");
  engine::GameObject* nearby = tw->Find("nearby");
  // The unit must count as flying before it is moved onto the enemy, because contact in the Move
  // state does not explode, as the next test shows.
  unit.SetCharacterStates(CharacterStates::Fly);
  unit.SetState<FlyState>();
  // The unit is put straight onto "hit". "nearby" stands 3 to the side and is caught by the blast,
  // while "away" is 18 further on and is not.
  unit.GetTransform().SetPosition({0, 0, 12});
  tw.Frames(2);
  EXPECT_FALSE(unit.GetGameObject().ActiveSelf());
  EXPECT_FALSE(unit.Enabled());
  EXPECT_EQ(unit.EnemyToFight.Get(), nullptr);  // no walker role
  // The enemies caught by the blast leave the list right away, well before their objects are
  // switched off.
  ASSERT_EQ(Status().enemyMovementSystems.size(), 1u);
  EXPECT_EQ(Status().enemyMovementSystems[0].Get(), &Get<EnemyMovementSystem>("away"));
  EXPECT_EQ(Get<EnemyMovementSystem>("nearby").Speed, 0.0f);
  // The waits of 0.5 and 0.6 seconds look at two stages: first the flung enemy is high in the air,
  // then about 1.1 seconds after the contact both objects are inactive.
  tw.Seconds(0.5f);
  EXPECT_GT(nearby->GetTransform().Position().y, 1.0f);  // flung upwards
  tw.Seconds(0.6f);
  EXPECT_FALSE(hit->ActiveSelf());
  EXPECT_FALSE(nearby->ActiveSelf());
  EXPECT_TRUE(tw->Find("away")->ActiveSelf());
}

TEST_F(SlingshotTest, UnitThatLandedDoesNotExplodeOnContact) {
  // The unit and "touch" are 0.5 apart, inside the 1.0 at which their colliders meet, so they
  // overlap from the start. "touch" is left out of the enemy list, which is why the count at the
  // end is one, for "e".
  Load(Unit("u", {0, 0, 12}) + "," + Enemy("e", {0, 0, 30}, 3) + "," + Enemy("touch", {0, 0, 12.5f}, 3), "e");
  auto& unit = Get<CharacterMovementSystem>("u");
  unit.SetCharacterStates(CharacterStates::Move);
  tw.Frames(3);
  EXPECT_TRUE(unit.GetGameObject().ActiveSelf());
  EXPECT_TRUE(tw->Find("touch")->ActiveSelf());
  EXPECT_EQ(Status().enemyMovementSystems.size(), 1u);
}

TEST_F(SlingshotTest, LevelIsWonThreeSecondsAfterTheLastEnemyIsTaken) {
  // With 30 health the enemy needs 31 hits, about 310 frames, so it cannot die within the 3.1
  // seconds run here. The win must therefore come from the enemy being taken, not killed.
  Load(Unit("u", {0, 0, 0}) + "," + Enemy("e", {0, 0, 30}, 30), "e");
  const int gold = TempSaveLoad::Gold();
  Get<CharacterMovementSystem>("u").SetState<MoveState>();
  EXPECT_TRUE(Status().WinCountdownStarted());
  // 2.9 and then 3.1 seconds bracket the countdown of three seconds.
  tw.Seconds(2.9f);
  EXPECT_NE(GameController::GameState(), GameState::End);
  tw.Seconds(0.2f);
  EXPECT_EQ(GameController::GameState(), GameState::End);
  EXPECT_EQ(GameController::WinCoin(), 200);
  // The kill count is checked as a range from 7 to 13, and the payout below is computed from the
  // count actually drawn. With 10 kills the gold grows by 200 + 50 * 10 = 700.
  EXPECT_GE(GameController::KillByLevel(), 7);
  EXPECT_LE(GameController::KillByLevel(), 13);
  EXPECT_EQ(TempSaveLoad::Gold(), gold + 200 + 50 * GameController::KillByLevel());
}

TEST_F(SlingshotTest, FordFallsAtTheSixthDamageAndLaterEnemiesJustLeave) {
  Load(R"({"name": "ford", "components": [{"type": "FordSystem"}]})", "");
  FordSystem& ford = Get<FordSystem>("ford");
  ASSERT_EQ(FordSystem::Instance.Get(), &ford);
  // Five points of damage bring the life to 0, yet the ford still stands: it falls on the damage
  // that arrives when no life is left.
  for (int i = 0; i < 5; ++i) ford.GetDamage(1);
  EXPECT_EQ(ford.fordLife, 0);
  EXPECT_FALSE(ford.IsShow);
  EXPECT_NE(GameController::GameState(), GameState::End);
  ford.GetDamage(1);
  EXPECT_TRUE(ford.IsShow);
  EXPECT_EQ(GameController::GameState(), GameState::End);
  // A lost level ends in the same End state as a won one, so the win coins tell them apart.
  EXPECT_EQ(GameController::WinCoin(), 0);
}

TEST_F(SlingshotTest, EnemiesReachingTheFordDamageItWhileItStandsThenVanish) {
  // One life is enough here: "a" uses it up and "b" brings the ford down. "d" keeps speed 0 at z =
  // 40, so the enemy list does not run empty and start the win countdown early.
  Load(
      R"({"name": "ford", "position": [0, 0, 0], "components": [{"type": "BoxCollider", "isTrigger": true, "size": [10, 2, 1]}, {"type": "FordSystem", "fordLife": 1}]},)" +
          Enemy("a", {0, 0, 3}, 1) + "," + Enemy("b", {0, 0, 6}, 1) + "," + Enemy("c", {0, 0, 9}, 1) + "," +
          Enemy("d", {0, 0, 40}, 1),
      "a,b,c,d");
  // Starting 3 apart at speed 3, the enemies arrive a second apart. The ford's box reaches to z =
  // 0.5 and a capsule adds 0.3, so "a" has 2.2 to walk, about 0.7 seconds; the checks at 1.3, 2.3
  // and 3.3 seconds each fall between two arrivals.
  for (const char* id : {"a", "b", "c"}) Get<EnemyMovementSystem>(id).Speed = 3;
  FordSystem& ford = Get<FordSystem>("ford");
  engine::GameObject* a = tw->Find("a");
  engine::GameObject* c = tw->Find("c");
  EnemyMovementSystem& d = Get<EnemyMovementSystem>("d");
  tw.Seconds(1.3f);  // a arrives
  EXPECT_FALSE(a->ActiveSelf());
  EXPECT_EQ(ford.fordLife, 0);
  tw.Seconds(1.0f);  // b arrives: the ford falls, the level is lost
  EXPECT_TRUE(ford.IsShow);
  EXPECT_EQ(GameController::GameState(), GameState::End);
  tw.Seconds(1.0f);  // c arrives after the fall: removed without damage
  EXPECT_FALSE(c->ActiveSelf());
  EXPECT_EQ(ford.fordLife, 0);
  // Enemies that reach the ford leave the list too, whether or not they did damage, so just "d"
  // remains.
  ASSERT_EQ(Status().enemyMovementSystems.size(), 1u);
  // the last enemy taken after the loss does not turn the level into a win
  Status().RemoveEnemy(&d);
  // Longer than the countdown of three seconds, so a win started by emptying the list would have
  // paid its coins by now.
  tw.Seconds(3.5f);
  EXPECT_EQ(GameController::WinCoin(), 0);
}

// Slowmo sets the state it is given and Toggle flips the current one. The toggles start from the
// normal speed left by Slowmo(false), so the first one slows the time down.
TEST_F(SlingshotTest, SlowMotionQuartersTheTimeScaleAndRestoresIt) {
  Load(R"({"name": "slowmo", "components": [{"type": "SlowmoToggler"}]})", "");
  auto& slowmo = Get<SlowmoToggler>("slowmo");
  slowmo.Slowmo(true);
  EXPECT_EQ(tw->GetTime().timeScale, 0.25f);
  slowmo.Slowmo(false);
  EXPECT_EQ(tw->GetTime().timeScale, 1.0f);
  slowmo.Toggle();
  EXPECT_EQ(tw->GetTime().timeScale, 0.25f);
  slowmo.Toggle();
  EXPECT_EQ(tw->GetTime().timeScale, 1.0f);
}

// The rope control without a stick: a held finger pulls with h = v = 0.
class RopeControlTest : public SlingshotTest {
 protected:
  // Two rope points, then the loaded unit as the last target; that order matters, since the
  // release treats the last entry differently. The indicator starts inactive so that a test can
  // see the pull switch it on.
  void LoadRope() {
    Load(
        R"({"id": "p0", "name": "p0", "position": [0, 1, 0]}, {"id": "p1", "name": "p1", "position": [0.5, 1, 0]},
            {"id": "unit", "name": "unit", "position": [0, 1, 0]},
            {"id": "ind", "name": "ind", "position": [0, 0.1, 7], "active": false},
            {"name": "sling", "components": [{"type": "RopeControl", "xClampValue": 1.5, "zClampMin": -2,
              "zClampMax": 0, "moveSensativity": 60, "ropeShootDelay": 0.5,
              "targetTransform": [{"ref": "p0"}, {"ref": "p1"}, {"ref": "unit"}], "indicatorTransform": {"ref": "ind"}}]})",
        "");
    rope = &Get<RopeControl>("sling");
  }
  // Set by LoadRope and owned by the loaded scene, so it must not be used before LoadRope or after
  // another load.
  RopeControl* rope = nullptr;
};

TEST_F(RopeControlTest, IndicatorTargetsFollowTheStickWithinBounds) {
  // The wanted points fit x = -10h held within 5 of the middle, and z = -35v but never less than
  // 7. So h = 1 gives -5 rather than -10, and v = 0.8, pushing the wrong way, stays at 7.
  struct Case {
    float h, v;
    Vec3 want;
  } cases[] = {
      {0, 0, {0, 1, 7}}, {1, -1, {-5, 1, 35}}, {-0.2f, -0.5f, {2, 1, 17.5f}}, {0.3f, 0.8f, {-3, 1, 7}}};
  for (const auto& c : cases) {
    const Vec3 got = RopeControl::IndicatorTarget(c.h, c.v, 1);
    EXPECT_NEAR(glm::length(got - c.want), 0.0f, 1e-5f) << c.h << " " << c.v;
  }
}

TEST_F(RopeControlTest, HeldFingerPullsWithinTheClampAndReleaseSpringsBackOverTheDelay) {
  LoadRope();
  // points placed beyond the bound are brought back within it while the finger is held
  for (const char* id : {"p0", "p1", "unit"}) tw->Find(id)->GetTransform().SetPosition({0.5f, 1, -5});
  // The points were moved after the scene had loaded, yet the release below returns them to their
  // loaded places, so the rest positions are not taken from where the pull begins.
  tw.PointerDown({360, 400});
  tw.Frames(1);
  tw.PointerMove({360, 400});
  tw.Frames(30);
  for (const char* id : {"p0", "p1", "unit"}) {
    const Vec3 p = tw->Find(id)->GetTransform().Position();
    EXPECT_NEAR(p.z, -2.0f, 1e-3f) << id;  // clamped to zClampMin
    EXPECT_NEAR(p.x, 0.0f, 1e-3f) << id;   // h = 0 pulls to the middle
  }
  EXPECT_TRUE(tw->Find("ind")->ActiveSelf());
  tw.PointerUp({360, 400});
  tw.Frames(1);
  // Half of the 0.5 second delay; the further 0.3 seconds below pass its end, so the points must
  // then be exactly at rest.
  tw.Seconds(0.25f);
  const Vec3 mid = tw->Find("p0")->GetTransform().Position();
  EXPECT_GT(glm::length(mid - Vec3(0, 1, 0)), 0.05f);  // still on its way
  tw.Seconds(0.3f);
  EXPECT_NEAR(glm::length(tw->Find("p0")->GetTransform().Position() - Vec3(0, 1, 0)), 0.0f, 1e-4f);
  EXPECT_NEAR(glm::length(tw->Find("p1")->GetTransform().Position() - Vec3(0.5f, 1, 0)), 0.0f, 1e-4f);
  // the last entry (the loaded unit) is never sprung back
  EXPECT_NEAR(tw->Find("unit")->GetTransform().Position().z, -2.0f, 1e-3f);
}

TEST_F(RopeControlTest, TransformListAddsOnceAndRemoves) {
  LoadRope();
  engine::Transform& extra = tw->CreateObject("extra")->GetTransform();
  // Adding twice must leave one entry, so the three loaded targets become four and not five.
  // Removing a transform that is no longer listed changes nothing.
  rope->SetObjectToTransformList(&extra);
  rope->SetObjectToTransformList(&extra);
  EXPECT_EQ(rope->targetTransform.size(), 4u);
  rope->RemoveObjectFromList(&extra);
  rope->RemoveObjectFromList(&extra);
  EXPECT_EQ(rope->targetTransform.size(), 3u);
}

}  // namespace
