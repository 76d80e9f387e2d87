/*
 * Checks the level flow and the economy of GameController in a bare scene: starting on the grid or
 * in the run, winning, losing, and the gold, prices and tiers involved. Prices and boss tiers are
 * worked out from the progress counters of TempSaveLoad, so the tests set those counters and read
 * the results through static accessors. Stored settings that steer the start-up have to be written
 * before Load(), which also runs the first frame. GridProps and TrackProps show whether the start
 * of the run switched its objects off and on.
 */
#include <gtest/gtest.h>

#include <climits>

#include "engine/platform/Haptics.h"
#include "engine/platform/StoredSettings.h"
#include "engine/testing/TestWorld.h"
#include "game/core/TempSaveLoad.h"
#include "game/flow/GameController.h"

using engine::Json;

namespace {

class GameControllerTest : public testing::Test {
 protected:
  // The extra text lands directly behind the last field of the GameController entry, so it must be
  // empty or begin with a comma. Without firstLevelDone the store has no finished first level, and
  // an ordinary controller goes straight into the run.
  void Load(bool firstLevelDone = true, const char* extra = "") {
    if (firstLevelDone) tw->Settings().SetInt("FirstLevelComplited", 1);
    tw.LoadSceneJson(Json::parse(std::string(R"({"objects": [
        {"name": "save", "components": [{"type": "TempSaveLoad"}]},
        {"id": "grid", "name": "GridProps"},
        {"id": "track", "name": "TrackProps", "active": false},
        {"name": "game", "components": [{"type": "GameController",
           "deactivatesOnStartRun": [{"ref": "grid"}], "activatesOnStartRun": [{"ref": "track"}])") +
                                 extra + R"(}]}]})"));
    tw.Frames(1);
  }
  GameController& gc() { return *GameController::Instance(); }
  engine::TestWorld tw;
};

TEST_F(GameControllerTest, PricesFollowTheCounts) {
  Load();
  // Each price is a first price plus a step for each count. In the second row, 100 + 100 * 3 = 400
  // for a unit, 100 + 250 * 1 = 350 for the weapon and 100 + 250 * 2 = 600 for gold.
  struct Case {
    int buyCount, weapon, gold, costBuy, costWeapon, costGold;
  } cases[] = {{0, 0, 0, 100, 100, 100}, {3, 1, 2, 400, 350, 600}, {10, 15, 16, 1100, 3850, 4100}};
  for (const auto& c : cases) {
    GameController::SetBuyCount(c.buyCount);
    GameController::SetLevelUpgradeWeapon(c.weapon);
    GameController::SetLevelUpgradeGold(c.gold);
    EXPECT_EQ(GameController::CostBuyPlayer(), c.costBuy);
    EXPECT_EQ(GameController::CostUpgradeWeapon(), c.costWeapon);
    EXPECT_EQ(GameController::CostUpgradeGold(), c.costGold);
  }
}

TEST_F(GameControllerTest, TablesByTier) {
  // No level is loaded, so these are the built-in values: health runs from 4 to 28 and damage from
  // 2 to 14.
  for (int tier = 0; tier < 13; ++tier) {
    EXPECT_EQ(GameController::HEALTH_byTier[tier], 4 + 2 * tier);
    EXPECT_EQ(GameController::DAMAGE_byTier[tier], 2 + tier);
  }
}

TEST_F(GameControllerTest, KillsPayByIncomeLevelAtOnceAndRaiseGoldChanged) {
  Load();
  int changes = 0;
  auto sub = GameController::GoldChanged.Subscribe([&] { ++changes; });
  // A kill pays 50 plus 50 for each income level, so level 16 gives 50 + 50 * 16 = 850 on top of
  // the starting 200.
  GameController::SetLevelUpgradeGold(16);
  gc().OnEnemyDeath();
  EXPECT_EQ(GameController::Gold(), 200 + 850);
  EXPECT_EQ(GameController::KillByLevel(), 1);
  EXPECT_EQ(GameController::KillCoinByLevel(), 850);
  EXPECT_EQ(GameController::GoldByLevel(), 850);
  EXPECT_EQ(changes, 1);
  GameController::GoldChanged.Unsubscribe(sub);
}

TEST_F(GameControllerTest, CountersNearTheIntRangeStopAtItsEnds) {
  // stored values as large (or as damaged) as an int holds: gold never wraps negative, the level
  // counter never goes back, prices never turn negative
  struct Case {
    // The action is a plain function pointer, so its lambda cannot capture anything and is handed
    // the controller as an argument.
    const char* name;
    int gold, level, income, buyCount;
    void (*act)(GameController&);
    int goldAfter, levelAfter;
  } cases[] = {
      {"kill at the gold limit", INT_MAX - 10, 3, 0, 0, [](GameController& g) { g.OnEnemyDeath(); }, INT_MAX,
       3},
      {"kill at the income limit", 0, 3, INT_MAX, 0, [](GameController& g) { g.OnEnemyDeath(); }, INT_MAX, 3},
      {"win at the gold limit", INT_MAX - 1, 3, 0, 0, [](GameController& g) { g.Win(); }, INT_MAX, 4},
      {"win at the level limit", 0, INT_MAX, 0, 0, [](GameController& g) { g.Win(); }, 200, INT_MAX},
      {"kill with a negative income level", 100, 0, -5, 0, [](GameController& g) { g.OnEnemyDeath(); }, 150,
       0},
      {"gold taken below zero", 100, 0, 0, 0, [](GameController& g) { g.TestGold(INT_MIN); }, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Load();  // a fresh level: a level is won or lost once
    // Set after loading, because the accessors work on the instance of the scene just loaded.
    TempSaveLoad::SetGold(c.gold);
    TempSaveLoad::SetLastComplitedLevel(c.level);
    GameController::SetLevelUpgradeGold(c.income);
    // In the first row INT_MAX - 10 plus 50 would overflow, so the sum stops at INT_MAX. An income
    // level of -5 counts as 0, which makes 100 + 50 = 150.
    c.act(gc());
    EXPECT_EQ(GameController::Gold(), c.goldAfter);
    EXPECT_EQ(TempSaveLoad::LastComplitedLevel(), c.levelAfter);
    EXPECT_GE(GameController::KillCoinByLevel(), 0);
  }
  // Prices stop at the same limit: 100 * INT_MAX and 250 * (INT_MAX / 2) both exceed an int. The
  // gold level of -7 counts as 0 and leaves just the first price.
  GameController::SetBuyCount(INT_MAX);
  GameController::SetLevelUpgradeWeapon(INT_MAX / 2);
  GameController::SetLevelUpgradeGold(-7);
  EXPECT_EQ(GameController::CostBuyPlayer(), INT_MAX);
  EXPECT_EQ(GameController::CostUpgradeWeapon(), INT_MAX);
  EXPECT_EQ(GameController::CostUpgradeGold(), GameController::COST_Gold1);
}

TEST_F(GameControllerTest, LostLevelKeepsKillGold) {
  Load();
  // Four kills at income level 0 pay 50 each, so 200 + 4 * 50 = 400 must still be there after the
  // loss.
  for (int i = 0; i < 4; ++i) gc().OnEnemyDeath();
  EXPECT_EQ(GameController::Result(), LevelResult::None);
  gc().Lose();
  EXPECT_EQ(GameController::GameState(), GameState::End);
  EXPECT_EQ(GameController::Result(), LevelResult::Lose);
  EXPECT_EQ(GameController::Gold(), 400);
  EXPECT_EQ(TempSaveLoad::LastComplitedLevel(), 0);
  EXPECT_EQ(engine::HapticsService::Of(tw.world()).Pulses().back(), engine::HapticKind::Failure);
}

TEST_F(GameControllerTest, WinPaysRaisesTheLevelAndResetsTheUnitOffer) {
  Load();
  // Preset to 1 so that the reset to 0 can be seen; the fallback of -1 further down tells a stored
  // 0 from a missing key.
  tw->Settings().SetInt("IsShowUnitAds", 1);
  // A raised income level would show in the win reward if the reward depended on it.
  GameController::SetLevelUpgradeGold(5);
  gc().Win();
  EXPECT_EQ(GameController::GameState(), GameState::End);
  EXPECT_EQ(GameController::Result(), LevelResult::Win);
  EXPECT_EQ(TempSaveLoad::LastComplitedLevel(), 1);
  EXPECT_EQ(GameController::WinCoin(), 200) << "a win pays 200 at every income level";
  EXPECT_EQ(GameController::GoldByLevel(), 200);
  EXPECT_EQ(GameController::Gold(), 400);
  EXPECT_TRUE(TempSaveLoad::FirstLevelComplited());
  EXPECT_EQ(tw->Settings().GetInt("IsShowUnitAds", -1), 0);
  EXPECT_EQ(engine::HapticsService::Of(tw.world()).Pulses().back(), engine::HapticKind::Success);
}

TEST_F(GameControllerTest, BossTiersByLevel) {
  Load();
  // The rows fit one boss tier for every 10 levels, up to 12, and one weapon tier for every 15, up
  // to 10. Level 45 gives 45 / 10 = 4 and 45 / 15 = 3, with fractions dropped.
  struct Case {
    int level, tier, weaponTier;
  } cases[] = {{1, 0, 0}, {9, 0, 0}, {10, 1, 0}, {14, 1, 0}, {15, 1, 1}, {45, 4, 3}, {500, 12, 10}};
  for (const auto& c : cases) {
    // The level being played is one above the last completed one, hence the minus 1.
    TempSaveLoad::SetLastComplitedLevel(c.level - 1);
    EXPECT_EQ(GameController::GelTierForBoss(), c.tier) << "level " << c.level;
    EXPECT_EQ(GameController::GelTierWeaponForBoss(), c.weaponTier) << "level " << c.level;
  }
}

TEST_F(GameControllerTest, FreshPlayerGoesStraightToTheRun) {
  Load(false);
  EXPECT_EQ(GameController::GameState(), GameState::Run);
  // Find passes over inactive objects, so a null result here means switched off, and finding
  // TrackProps, which starts inactive, means switched on.
  EXPECT_FALSE(tw->Find("GridProps")) << "deactivated on the start of the run";
  EXPECT_TRUE(tw->Find("TrackProps"));
}

TEST_F(GameControllerTest, ReturningPlayerStartsOnTheGridAndStartsTheRunWithTheButton) {
  Load();
  EXPECT_EQ(GameController::GameState(), GameState::Grid);
  EXPECT_EQ(tw->GetTime().targetFrameRate, 60);
  // Time spent on the grid first, so that a timer of 0 after the button shows a restart and not
  // merely a fresh level.
  tw.Seconds(2);
  gc().ClickStartRun();
  EXPECT_EQ(GameController::GameState(), GameState::Run);
  EXPECT_FALSE(tw->Find("GridProps"));
  EXPECT_EQ(TempSaveLoad::Timer(), 0) << "the level's play time starts with the run";
}

TEST_F(GameControllerTest, SlingshotControllerOnlyDoesTheGeneralStartUp) {
  tw->Settings().SetInt("VibrationEnabled", 0);
  // The first level is left unfinished on purpose: an ordinary controller would force the run in
  // this state, so staying on the grid shows that this one skips that step.
  Load(false, R"(, "isSlingController": true)");
  EXPECT_EQ(GameController::GameState(), GameState::Grid) << "no forced run";
  EXPECT_TRUE(tw->Find("GridProps"));
  EXPECT_FALSE(engine::HapticsService::Of(tw.world()).Enabled())
      << "the vibration switch reaches the haptics";
}

TEST_F(GameControllerTest, NewTierIsRememberedOnlyWhenHigher) {
  Load();
  gc().CheckNewTier(3);
  EXPECT_EQ(TempSaveLoad::LastTier(), 3);
  // A lower tier arriving later must not replace the 3, so LastTier holds the highest tier reached
  // and not the latest.
  gc().CheckNewTier(2);
  EXPECT_EQ(TempSaveLoad::LastTier(), 3);
}

}  // namespace
