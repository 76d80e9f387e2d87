/*
 * Checks that level code can work through the LevelPhase and LevelEvents statics alone, and that
 * the scene's GameController is what answers behind them. The first test runs without a
 * controller, the second follows one from taking the phase to its destruction, and the third
 * checks boss tiers on plain numbers. The scene tests load JSON and run one frame before they
 * assert anything about ownership.
 */
#include <gtest/gtest.h>

#include "engine/testing/TestWorld.h"
#include "game/combat/CrowdRules.h"
#include "game/core/LevelEvents.h"
#include "game/core/LevelPhase.h"
#include "game/core/TempSaveLoad.h"
#include "game/flow/GameController.h"

using engine::Json;

namespace {

// Two controllers: the first is the scene's, the second goes as a second instance.
const char* kScene = R"({"objects": [
  {"name": "save", "components": [{"type": "TempSaveLoad"}]},
  {"name": "game", "components": [{"type": "GameController", "isSlingController": true}]},
  {"name": "other", "components": [{"type": "GameController", "isSlingController": true}]}]})";

TEST(LevelSeamsTest, WithoutAControllerThePhaseIsGridAndRequestsReachNobody) {
  engine::TestWorld tw;
  tw.LoadSceneJson(
      Json::parse(R"({"objects": [{"name": "save", "components": [{"type": "TempSaveLoad"}]}]})"));
  tw.Frames(1);
  LevelPhase::Set(GameState::Run);
  EXPECT_FALSE(LevelPhase::Owned());
  EXPECT_EQ(LevelPhase::Current(), GameState::Grid);
  // Gold is read just before the events, so the check holds whatever balance the store starts
  // with.
  const int gold = TempSaveLoad::Gold();
  LevelEvents::EnemyDied.Invoke();
  LevelEvents::WinReached.Invoke();
  EXPECT_EQ(TempSaveLoad::Gold(), gold);
  EXPECT_EQ(TempSaveLoad::LastComplitedLevel(), 0);
}

TEST(LevelSeamsTest, TheScenesControllerOwnsThePhaseAndAnswersEachRequestOnce) {
  engine::TestWorld tw;
  tw.LoadSceneJson(Json::parse(kScene));
  tw.Frames(1);
  auto* game = tw->Find("game")->GetComponent<GameController>();
  ASSERT_EQ(GameController::Instance(), game);
  ASSERT_TRUE(LevelPhase::Owned());
  LevelPhase::Set(GameState::Fight);
  EXPECT_EQ(game->gameState, GameState::Fight) << "the controller's own field is the phase";
  game->gameState = GameState::Run;
  EXPECT_EQ(LevelPhase::Current(), GameState::Run);
  EXPECT_EQ(GameController::GameState(), LevelPhase::Current());

  // Baseline for two checks: one kill adds 50, and the balance must still be baseline plus 50
  // after the controller is destroyed.
  const int gold = TempSaveLoad::Gold();
  int goldChanges = 0;
  auto sub = LevelEvents::GoldChanged.Subscribe([&] { ++goldChanges; });
  LevelEvents::EnemyDied.Invoke();
  EXPECT_EQ(GameController::KillByLevel(), 1) << "one controller pays, the second one is gone";
  EXPECT_EQ(TempSaveLoad::Gold(), gold + 50);
  EXPECT_EQ(goldChanges, 1) << "GoldChanged of the controller is the level's event";

  LevelEvents::TierMade.Invoke(4);
  EXPECT_EQ(TempSaveLoad::LastTier(), 4);
  LevelEvents::LossReached.Invoke();
  EXPECT_EQ(GameController::Result(), LevelResult::Lose);
  EXPECT_EQ(LevelPhase::Current(), GameState::End);

  // A frame runs after the destruction before ownership is checked again.
  tw->Destroy(&game->GetGameObject());
  tw.Frames(1);
  EXPECT_FALSE(LevelPhase::Owned());
  EXPECT_EQ(LevelPhase::Current(), GameState::Grid);
  LevelEvents::EnemyDied.Invoke();
  EXPECT_EQ(TempSaveLoad::Gold(), gold + 50) << "a destroyed controller hears nothing";
}

TEST(LevelSeamsTest, BossTiersByLevelNumberStopAtTheHighest) {
  const struct {
    int level, maxTier, maxWeaponTier, tier, weaponTier;
  } table[] = {{1, 12, 10, 0, 0},  {9, 12, 10, 0, 0},     {10, 12, 10, 1, 0}, {15, 12, 10, 1, 1},
               {45, 12, 10, 4, 3}, {500, 12, 10, 12, 10}, {60, 3, 2, 3, 2}};
  // The rows fit whole division by 10 for the tier and by 15 for the weapon, capped at the given
  // maximum: level 45 gives 4 and 3, level 500 gives 50 and 33, cut to 12 and 10.
  for (const auto& row : table) {
    EXPECT_EQ(CrowdRules::BossTier(row.level, row.maxTier), row.tier) << "level " << row.level;
    EXPECT_EQ(CrowdRules::BossWeaponTier(row.level, row.maxWeaponTier), row.weaponTier)
        << "level " << row.level;
  }
}

}  // namespace
