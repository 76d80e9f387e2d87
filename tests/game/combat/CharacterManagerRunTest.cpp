/*
 * Checks the running phase: the crowd's start, its forward and sideways movement, the pickup of
 * waiting units, the clash with enemy zones and the camera's target. The tests feed the input
 * adapter in place of a player and then step frames, so the crowd's own updates and the physics
 * contacts produce the results. A unit moves between lists as it goes: from the grid to
 * playersInGame, and from there to playersMoveAnigilate when a zone pairs it with an enemy. Once
 * no unit is left, the game must end, and lose just once.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/Rigidbody.h"
#include "game/combat/ActivatorDetector.h"
#include "tests/game/combat/CrowdScene.h"

using engine::HapticKind;
using engine::Vec3;

namespace {

class RunTest : public CrowdScene {
 protected:
  // Steps frames until the condition holds; false when it does not within the time.
  template <class Pred>
  bool StepUntil(Pred done, float seconds) {
    // The condition is tested before each frame, so one that already holds steps no frame at all;
    // 3 s allow at most 180 frames.
    for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i) tw.Frames(1);
    return done();
  }
  // The crowd runs along +z, so a greater value means further to the front.
  static float Z(CharacterBase* u) { return u->GetTransform().Position().z; }
};

TEST_F(RunTest, StartTurnsTheGridUnitsIntoTheCrowd) {
  StoreTiers({-1, 2, -1, 0, 1});
  Load();
  std::vector<CharacterBase*> grid = {crowd().playersOnStart[1].Get(), crowd().playersOnStart[3].Get(),
                                      crowd().playersOnStart[4].Get()};
  // Clicks start directly, so the list and the camera can be checked before any frame passes. The
  // units' Run state is checked only after the following 0.55 s.
  GameController::Instance()->ClickStartRun();
  EXPECT_EQ(Units(crowd().playersInGame), grid) << "in cell order";
  EXPECT_EQ(CameraController::Instance()->FollowObject.Get(), &grid[0]->GetTransform())
      << "the camera follows the unit of the lowest occupied cell";
  tw.Seconds(0.55f);
  for (CharacterBase* u : grid) EXPECT_EQ(u->CharacterState(), CharacterState::Run);
}

TEST_F(RunTest, TheDriveSetsTheCrowdsForwardSpeed) {
  StoreTiers({0, 0, 0});
  Load();
  // Full drive is given while the units still stand on the grid, where it must have no effect.
  InputAdapter::InputZ = 1;
  tw.Frames(3);
  EXPECT_EQ(CharacterManager::Speed(), 0) << "held at 0 on the grid";
  StartRun();
  // The drive goes up and then down to 0, so slowing down is covered as well. Half a second lets
  // the bodies settle; a drive of 0.5 must give a velocity near 2.5 along z.
  for (float drive : {0.5f, 1.0f, 0.0f}) {
    SCOPED_TRACE(drive);
    InputAdapter::InputZ = drive;
    tw.Seconds(0.5f);
    EXPECT_FLOAT_EQ(CharacterManager::Speed(), drive * crowd().maxSpeed);
    EXPECT_FLOAT_EQ(CharacterManager::SpeedK(), drive);
    for (CharacterBase* u : Units(crowd().playersInGame)) EXPECT_NEAR(u->rb->Velocity().z, drive * 5, 0.2f);
  }
}

TEST_F(RunTest, SidewaysMovesShiftTheCrowdAsOneBlockWithinTheTrack) {
  StoreTiers({0, 0, 0});
  Load();
  StartRun();
  std::vector<CharacterBase*> units = Units(crowd().playersInGame);
  const float startX[] = {-1, 0, 1.5f};
  // The units are placed by hand with uneven gaps of 1 and 1.5, which must survive each move, the
  // cut ones included.
  for (size_t i = 0; i < units.size(); ++i) units[i]->GetTransform().SetPosition({startX[i], 0, 0});
  // width 5, limit 2.2
  const struct {
    float move;
    Vec3 xs;
  } steps[] = {
      {0.1f, {-0.5f, 0.5f, 2.0f}},  // 0.5 to the right
      {0.2f, {-0.3f, 0.7f, 2.2f}},  // 1.0 wanted, 0.2 left before the rightmost reaches the limit
      {0.3f, {-0.3f, 0.7f, 2.2f}},  // the rightmost stands at the limit: nobody moves
      {-1.0f, {-2.2f, -1.2f, 0.3f}},
  };
  // The steps build on each other, and a move is scaled by the track width of 5. In the last one
  // -1.0 asks for -5, but the leftmost unit at -0.3 has only 1.9 left to the limit at -2.2, so all
  // three shift by -1.9.
  for (const auto& s : steps) {
    // The positions are compared straight after the call, so the shift has to happen inside it and
    // not in the next frame.
    InputAdapter::NeedMoveXAction.Invoke(s.move);
    for (size_t i = 0; i < units.size(); ++i)
      EXPECT_NEAR(units[i]->GetTransform().Position().x, s.xs[static_cast<int>(i)], 1e-5f) << s.move;
  }
}

TEST_F(RunTest, UnitsLeanIntoASidewaysMove) {
  Load();
  StartRun();
  InputAdapter::InputZ = 1;
  tw.Frames(2);
  CharacterBase* unit = crowd().playersInGame[0].Get();
  InputAdapter::NeedMoveXAction.Invoke(0.1f);  // 0.5 m while the crowd runs 5 m/s * 1/60 s
  // The angle comes from the sideways step against the forward distance of one frame: 0.5 / 0.0833
  // = 6, and the arctangent of 6 is about 80.5 degrees.
  EXPECT_NEAR(unit->GetTransform().LocalEulerAngles().y, glm::degrees(std::atan(0.5f / (5.0f / 60))), 0.01f);
}

TEST_F(RunTest, ARunningUnitPicksUpAWaitingUnit) {
  Load(R"({"template": "WaitingUnit", "position": [0, 0, 4]})");
  CharacterBase* waiting = Unit("WaitingUnit");
  StartRun();
  InputAdapter::InputZ = 1;
  // At full drive the crowd covers up to 15 m in 3 s, well beyond the waiting unit at z = 4.
  ASSERT_TRUE(StepUntil([&] { return waiting->CharacterState() == CharacterState::Run; }, 3));
  EXPECT_TRUE(Contains(crowd().playersInGame, waiting));
  EXPECT_EQ(waiting->GetTransform().Parent(), crowd().playersPool.Get());
  // Once it has joined, the unit no longer needs its own sensor, which must be switched off.
  EXPECT_FALSE(waiting->activatorDetector->GetGameObject().ActiveSelf());
  EXPECT_EQ(Pulses(HapticKind::Vibrate), 1);
  EXPECT_EQ(Pulses(HapticKind::Light), 1);
  tw.Seconds(0.5f);
  // The limit of 4 lies below the full speed of 5 and leaves the body some room while it catches
  // up.
  EXPECT_GT(waiting->rb->Velocity().z, 4) << "it runs with the crowd";
}

TEST_F(RunTest, AChainIsPickedUpSensorBySensor) {
  // each touches the next: a sensor (0.5) reaches a neighbour's body (0.28) 0.7 m away
  Load(R"({"template": "WaitingUnit", "name": "A", "position": [0, 0, 4]},
          {"template": "WaitingUnit", "name": "B", "position": [0, 0, 4.7]},
          {"template": "WaitingUnit", "name": "C", "position": [0, 0, 5.4]})");
  CharacterBase *a = Unit("A"), *b = Unit("B"), *c = Unit("C");
  // The frames let the physics report the contacts. Neighbours are 0.7 apart, within the reach of
  // 0.5 + 0.28 = 0.78, while A and C are 1.4 apart; so B records two units, and A and C record one
  // each.
  tw.Frames(2);
  EXPECT_EQ(Units(a->activatorDetector->charactersToActivate), std::vector<CharacterBase*>{b});
  EXPECT_EQ(Units(c->activatorDetector->charactersToActivate), std::vector<CharacterBase*>{b});
  EXPECT_EQ(b->activatorDetector->charactersToActivate.size(), 2u);
  for (CharacterBase* u : {a, b, c}) EXPECT_EQ(u->CharacterState(), CharacterState::WaitActivate);

  StartRun();
  InputAdapter::InputZ = 1;
  ASSERT_TRUE(StepUntil([&] { return a->CharacterState() == CharacterState::Run; }, 3));
  EXPECT_EQ(b->CharacterState(), CharacterState::Run) << "recorded in A's sensor";
  // Activation goes one sensor deep: picking up A also activates B, which A had recorded, but B
  // does not pass it on to C at the same moment.
  EXPECT_EQ(c->CharacterState(), CharacterState::WaitActivate) << "recorded only in B's sensor";
  EXPECT_TRUE(StepUntil([&] { return c->CharacterState() == CharacterState::Run; }, 2));
  // The default grid gives one unit, and the three picked up make four.
  EXPECT_EQ(crowd().playersInGame.size(), 4u);
}

TEST_F(RunTest, ASensorIgnoresUnitsOnOtherLayers) {
  // layers that meet the sensor's layer but are not "Player"
  Load(R"({"template": "WaitingUnit", "position": [0, 0, 6]},
          {"template": "WaitingUnit", "name": "Obstacle one", "layer": "Obstacle", "position": [0.6, 0, 6]},
          {"template": "WaitingUnit", "name": "Bonus one", "layer": "Bonus", "position": [-0.6, 0, 6]})");
  CharacterBase* waiting = Unit("WaitingUnit");
  // Both neighbours stand 0.6 away, within the sensor's reach, and are set to Run like a unit that
  // would trigger a pickup. That leaves their layer as the reason for being ignored.
  for (const char* other : {"Obstacle one", "Bonus one"}) Unit(other)->SetCharacterState(CharacterState::Run);
  tw.Frames(3);
  EXPECT_TRUE(waiting->activatorDetector->charactersToActivate.empty());
  EXPECT_EQ(waiting->CharacterState(), CharacterState::WaitActivate);
}

TEST_F(RunTest, AZonePairsItsEnemiesWithTheFrontOfTheCrowdAndEachPairDiesTogether) {
  // Five units meet the three enemies of the zone, so two stay in playersInGame and show that the
  // rest of the crowd is not drawn in.
  StoreTiers({0, 0, 0, 0, 0});
  Load(R"({"template": "EnemyZone", "position": [0, 0, 9]})");
  StartRun();
  const int goldBefore = GameController::Gold();
  InputAdapter::InputZ = 1;
  ASSERT_TRUE(StepUntil([&] { return !crowd().enemiesMoveAnigilate.empty(); }, 3));

  ASSERT_EQ(crowd().playersMoveAnigilate.size(), 3u);
  ASSERT_EQ(crowd().playersInGame.size(), 2u);
  for (CharacterBase* p : Units(crowd().playersMoveAnigilate)) {
    ASSERT_NE(p->Opponent(), nullptr);
    // The link must be mutual: the opponent's own opponent is the unit itself.
    EXPECT_EQ(p->Opponent()->Opponent(), p) << "pairs";
    for (CharacterBase* rear : Units(crowd().playersInGame)) EXPECT_GE(Z(p), Z(rear)) << "the front pairs";
  }
  const std::vector<CharacterBase*> rear = Units(crowd().playersInGame);
  // Refs are kept because the enemies may be destroyed once dead; the check below accepts both a
  // Ref that has become empty and a unit in the Dead state.
  const std::vector<engine::Ref<CharacterBase>> enemies = crowd().enemiesMoveAnigilate;

  ASSERT_TRUE(StepUntil([&] { return crowd().playersMoveAnigilate.empty(); }, 3));
  for (const auto& e : enemies) EXPECT_TRUE(!e || e->CharacterState() == CharacterState::Dead);
  EXPECT_TRUE(crowd().enemiesMoveAnigilate.empty());
  EXPECT_EQ(GameController::KillByLevel(), 3);
  // Each of the three kills pays 50, so the gold grows by 150.
  EXPECT_EQ(GameController::Gold(), goldBefore + 3 * 50);
  EXPECT_EQ(Units(crowd().playersInGame), rear);
  for (CharacterBase* p : rear) EXPECT_EQ(p->CharacterState(), CharacterState::Run);
  EXPECT_EQ(GameController::GameState(), GameState::Run);
}

TEST_F(RunTest, ExtraEnemiesChaseTheRearmostAndTheLastDeathLosesOnce) {
  // Two units face four enemies, so two enemies are left over after the pairing.
  StoreTiers({0, -1, 0});
  Load(
      R"({"name": "Zone", "position": [0, 0, 8], "components": [{"type": "EnemyZone", "detector": {"ref": "d"}}],
           "children": [
             {"id": "d", "name": "Detector", "layer": "Detector", "position": [0, 1, -3],
              "components": [{"type": "BoxCollider", "isTrigger": true, "size": [8, 2, 0.4]},
                             {"type": "Detector", "wishList": 256}]},
             {"template": "ZoneEnemy", "name": "E0", "position": [-1.5, 0, 0]},
             {"template": "ZoneEnemy", "name": "E1", "position": [1.5, 0, 0.5]},
             {"template": "ZoneEnemy", "name": "E2", "position": [-0.5, 0, 1]},
             {"template": "ZoneEnemy", "name": "E3", "position": [0.5, 0, 1.5]}]})");
  StartRun();
  InputAdapter::InputZ = 1;
  ASSERT_TRUE(StepUntil([&] { return !crowd().enemiesMoveAnigilate.empty(); }, 3));
  const engine::Ref<CharacterBase> front = crowd().playersMoveAnigilate[0];
  // The unit placed last among the paired ones is the rearmost, and it is the one that the surplus
  // enemies take as their target.
  const engine::Ref<CharacterBase> rearmost = crowd().playersMoveAnigilate[1];
  EXPECT_GE(Z(front.Get()), Z(rearmost.Get()));
  EXPECT_EQ(front->Opponent(), Unit("E0"));
  EXPECT_EQ(rearmost->Opponent(), Unit("E1"));
  for (const char* extra : {"E2", "E3"}) EXPECT_EQ(Unit(extra)->Opponent(), rearmost.Get()) << extra;
  // The rearmost unit keeps E1 as its opponent although E2 and E3 are after it too, so following
  // the opponents from E2 does not lead back to E2.
  EXPECT_EQ(Unit("E2")->Opponent()->Opponent(), Unit("E1")) << "one-sided";

  ASSERT_TRUE(StepUntil([&] { return GameController::GameState() == GameState::End; }, 4));
  EXPECT_TRUE(!front || front->CharacterState() == CharacterState::Dead);
  EXPECT_TRUE(!rearmost || rearmost->CharacterState() == CharacterState::Dead);
  int dancing = 0;
  for (CharacterBase* e : Units(crowd().enemiesMoveAnigilate))
    if (e && e->CharacterState() != CharacterState::Dead) {
      EXPECT_EQ(e->CharacterState(), CharacterState::Dance);
      ++dancing;
    }
  // E0 and E1 die along with their partners; the two surplus enemies have nobody left to chase and
  // dance.
  EXPECT_EQ(dancing, 2);
  // The extra time would reveal a second loss, since the survivors stay in the scene after the
  // game has ended.
  tw.Seconds(2);
  EXPECT_EQ(Pulses(HapticKind::Failure), 1) << "lost once";
}

TEST_F(RunTest, TheCameraTurnsToTheFirstRunnerWhenItsUnitDies) {
  StoreTiers({0, 0, 0});
  Load();
  StartRun();
  std::vector<CharacterBase*> units = Units(crowd().playersInGame);
  // The camera follows units[0], so the death of another unit must leave its target alone.
  units[1]->Die();
  EXPECT_EQ(CameraController::Instance()->FollowObject.Get(), &units[0]->GetTransform())
      << "its target lives";
  units[0]->Die();
  // units[1] is already dead, so the first unit still in playersInGame is units[2]. The target has
  // to change within Die, as no frame is stepped in between.
  EXPECT_EQ(CameraController::Instance()->FollowObject.Get(), &units[2]->GetTransform());
  EXPECT_EQ(Units(crowd().playersInGame), std::vector<CharacterBase*>{units[2]});
  EXPECT_EQ(GameController::GameState(), GameState::Run);
  // The death of the last runner ends the game within the same call, with a single failure pulse.
  units[2]->Die();
  EXPECT_EQ(GameController::GameState(), GameState::End);
  EXPECT_EQ(Pulses(HapticKind::Failure), 1);
}

}  // namespace
