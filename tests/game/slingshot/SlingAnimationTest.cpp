// The slingshot mode's unit and enemy figures play the crowd units' clips as their states change.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/testing/TestWorld.h"
#include "game/core/TempSaveLoad.h"
#include "game/flow/GameController.h"
#include "game/slingshot/CharacterMovementSystem.h"
#include "game/slingshot/EnemyMovementSystem.h"
#include "game/slingshot/EnemyStatusSystem.h"
#include "support/TestPaths.h"

using engine::Json;
using namespace Pelmora::Slingshot;

namespace {

// Follows both figures through one fight. The unit goes from Upgrade or Idle to Jump in FlyState,
// to Run in MoveState and to Attack at the enemy; the enemy goes from Run to Attack. The states
// are set directly, without a shot from the sling.
TEST(SlingAnimationTest, UnitAndEnemyFiguresFollowTheirStates) {
  engine::TestWorld tw(engine::WorldConfig{MC_TEST_ASSETS_DIR, 1});
  // The status system gets its enemy through the id "e", and the enemy stands at z = 5, so the
  // unit has some way to run.
  ASSERT_NE(tw.LoadSceneJson(Json::parse(R"({"objects": [
      {"name": "game", "components": [{"type": "TempSaveLoad"}, {"type": "GameController", "isSlingController": true}]},
      {"name": "status", "components": [{"type": "EnemyStatusSystem", "enemyMovementSystems": [{"ref": "e"}]}]},
      {"name": "ground", "layer": "Ground", "components": [{"type": "BoxCollider", "center": [0, -0.5, 0], "size": [40, 1, 40]}]},
      {"template": "SlingUnit", "name": "u"},
      {"template": "SlingEnemy", "id": "e", "name": "e", "position": [0, 0, 5]}]})")),
            nullptr);
  tw.Frames(1);
  auto& unit = *tw->Find("u")->GetComponent<CharacterMovementSystem>();
  auto& enemy = *tw->Find("e")->GetComponent<EnemyMovementSystem>();
  // Both animators are dereferenced below, so a missing one must end the test here.
  ASSERT_NE(unit.animator.Get(), nullptr);
  ASSERT_NE(enemy.animator.Get(), nullptr);
  const engine::Animator& unitLook = *unit.animator;
  const engine::Animator& enemyLook = *enemy.animator;
  // loaded in the pocket the unit pops in and idles; the enemy walks
  EXPECT_TRUE(unitLook.IsInState("Upgrade") || unitLook.IsInState("Idle")) << unitLook.CurrentStateName();
  EXPECT_EQ(enemyLook.CurrentStateName(), "Run");

  // One frame is stepped after each change of state before the clip is read.
  unit.SetState<FlyState>();
  tw.Frames(1);
  EXPECT_EQ(unitLook.CurrentStateName(), "Jump");

  unit.SetState<MoveState>();
  tw.Frames(1);
  EXPECT_EQ(unitLook.CurrentStateName(), "Run");

  // The limit of 600 frames keeps a unit that does not reach the enemy from looping forever; the
  // assertion after it then fails.
  for (int frames = 0; unit.CharacterStates() != CharacterStates::Fight && frames < 600; ++frames)
    tw.Frames(1);
  ASSERT_EQ(unit.CharacterStates(), CharacterStates::Fight);
  tw.Frames(1);
  EXPECT_EQ(unitLook.CurrentStateName(), "Attack");
  EXPECT_EQ(enemyLook.CurrentStateName(), "Attack");
}

}  // namespace
