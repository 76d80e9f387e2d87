#include <gtest/gtest.h>

#include <string>

#include "engine/physics/BoxCollider.h"
#include "game/core/LayersAndTagsUtility.h"
#include "game/world/Obstacle.h"
#include "tests/game/combat/CrowdScene.h"

namespace {

class LastRunnerTest : public CrowdScene {};

// Two grid units: one has finished, the other runs into an obstacle in its lane and dies. The crowd
// that is left is all at the finish, so the castle fight starts; the dead unit never counts as one.
TEST_F(LastRunnerTest, AUnitKilledByAnObstacleAsTheLastRunnerStillLeadsToTheCastleFight) {
  StoreTiers({0, -1, 0});
  Load("", R"("fightSpeed": 0)", 40.0f);
  StartRun();
  std::vector<CharacterBase*> units = Units(crowd().playersInGame);
  ASSERT_EQ(units.size(), 2u);
  CharacterBase* finished = units[0];
  CharacterBase* runner = units[1];
  Finish(finished);
  ASSERT_EQ(GameController::GameState(), GameState::Run);

  // a thin obstacle in the runner's lane only
  const engine::Vec3 at = runner->GetTransform().Position();
  engine::GameObject* blade = tw->CreateObject("Blade");
  blade->SetLayer(LayersAndTagsUtility::Obstacle());
  blade->GetTransform().SetPosition({at.x, 0.5f, at.z + 2.0f});
  auto* box = blade->AddComponent<engine::BoxCollider>();
  box->SetTrigger(true);
  box->SetSize({0.3f, 1.0f, 0.3f});
  blade->AddComponent<Obstacle>();

  InputAdapter::InputZ = 1;
  for (int i = 0; i < 120 && GameController::GameState() == GameState::Run; ++i) tw.Frames(1);
  EXPECT_EQ(runner->CharacterState(), CharacterState::Dead);
  EXPECT_NE(finished->CharacterState(), CharacterState::Dead);
  EXPECT_EQ(GameController::GameState(), GameState::Fight);
  EXPECT_EQ(Units(crowd().playersFight), std::vector<CharacterBase*>{finished});
  EXPECT_FALSE(crowd().enemiesOnFinishFight.empty());

  // a dead unit reported at the finish later changes nothing, and the fight routine ran once
  const size_t defenders = crowd().enemiesOnFinishFight.size();
  Finish(runner);
  Finish(finished);
  EXPECT_EQ(crowd().playersFight.size(), 1u);
  EXPECT_EQ(crowd().enemiesOnFinishFight.size(), defenders);
}

TEST_F(LastRunnerTest, ALevelIsWonOrLostOnce) {
  Load();
  GameController& game = *GameController::Instance();
  const int gold = GameController::Gold();
  const int level = TempSaveLoad::LastComplitedLevel();
  game.Win();
  game.Win();
  game.Lose();
  EXPECT_EQ(GameController::Gold(), gold + GameController::REWARD_Win1);
  EXPECT_EQ(TempSaveLoad::LastComplitedLevel(), level + 1);
  EXPECT_EQ(Pulses(engine::HapticKind::Success), 1);
  EXPECT_EQ(Pulses(engine::HapticKind::Failure), 0);
}

}  // namespace
