// The economy's values come from assets/economy/Economy.json; bad data is named by file, path and value.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/AssetValidator.h"
#include "engine/scene/Assets.h"
#include "engine/testing/TestWorld.h"
#include "game/GameTypes.h"
#include "game/core/Economy.h"
#include "game/flow/GameController.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

namespace {

// The game's table loads cleanly and spells out every value, so that it is the one place to look.
TEST(EconomyTest, TheShippedTableLoadsAndNamesEveryValue) {
  engine::Assets assets(MC_TEST_ASSETS_DIR);
  std::vector<engine::DataError> errors;
  const auto table = assets.Get<EconomyTable>(Economy::kTableName, &errors);
  ASSERT_TRUE(table) << (errors.empty() ? "no table" : errors[0].ToString());
  // The raw document is read next to the typed table because a key left out silently keeps its
  // default, which the table alone cannot show.
  const engine::Json* doc =
      assets.LoadJson(assets.PathOf(EconomyTable::kFolder, Economy::kTableName), errors);
  ASSERT_NE(doc, nullptr);
  // Writing a default table yields the list of known keys, so a field added to the codec must be
  // added to the shipped file too. This relies on Write putting out fields that hold their
  // default.
  const engine::Json keys = engine::Codec<EconomyTable>::Write(EconomyTable{});
  for (const auto& [key, value] : keys.items()) EXPECT_TRUE(doc->contains(key)) << key;
}

// A world takes its assets' table the first time a level object asks; the next world starts over.
TEST(EconomyTest, AWorldTakesItsTableAndTheNextStartsFromTheDefaults) {
  // Makes the game's types known to the engine before scenes and asset files that use them are
  // read.
  game::RegisterGameTypes();
  test_support::TempDir dir;
  dir.Write("project.json", "{}");
  dir.Write("economy/Economy.json",
            R"({"COST_Buy1": 30, "COST_BuyK": 70, "REWARD_Kill1": 10, "MaxLevelUpgradeGold": 5,
                "HEALTH_byTier": [9, 8, 7, 6, 5, 4, 3, 2, 1, 2, 3, 4, 5]})");
  {
    engine::TestWorld world({dir.path()});
    EXPECT_EQ(Economy::COST_Buy1, 100) << "nothing is read before the first level object wakes";
    // Waking these objects is what brings in the table, so the GameController names below already
    // show the values of the file.
    world.LoadSceneJson(engine::Json::parse(R"({"objects": [{"name": "gc", "components": [
        {"type": "TempSaveLoad"}, {"type": "GameController"}]}]})"));
    EXPECT_EQ(GameController::COST_Buy1, 30);
    EXPECT_EQ(GameController::COST_BuyK, 70);
    EXPECT_EQ(GameController::REWARD_Kill1, 10);
    EXPECT_EQ(GameController::MaxLevelUpgradeGold, 5);
    EXPECT_EQ(GameController::HEALTH_byTier[0], 9);
    // Tiers run from 0 to 12, so this is the last of the 13 entries.
    EXPECT_EQ(GameController::HEALTH_byTier[12], 5);
    EXPECT_EQ(GameController::COST_WeaponK, 250) << "a key left out keeps its default";
    // With this table the first unit costs 30 and the next one 30 + 70 = 100.
    EXPECT_EQ(GameController::CostBuyPlayer(), 30 + 70 * GameController::BuyCount());
  }
  // Made after the block has ended the first world. No scene is loaded here, so the values seen
  // are the reset defaults and not another table.
  engine::TestWorld next;
  EXPECT_EQ(Economy::COST_Buy1, 100);
  EXPECT_EQ(Economy::HEALTH_byTier[0], 4);
  EXPECT_EQ(Economy::MaxLevelUpgradeGold, 16);
}

TEST(EconomyTest, BadTablesAreNamedByPathAndValueAndKeepTheDefaults) {
  game::RegisterGameTypes();
  // The path is where the validator places the error: a bad entry carries its index, as in [2],
  // while a wrong length points at the array as a whole. The message is only a fragment that the
  // full text must contain.
  struct Case {
    const char* json;
    const char* path;
    const char* message;
  } cases[] = {
      {R"({"COST_Buy1": -5})", "$.COST_Buy1", "a price cannot be below 0, not -5"},
      {R"({"COST_WeaponK": -1})", "$.COST_WeaponK", "a price step cannot be below 0, not -1"},
      {R"({"REWARD_Win1": -200})", "$.REWARD_Win1", "a reward cannot be below 0, not -200"},
      {R"({"MaxLevelUpgradeWeapon": -1})", "$.MaxLevelUpgradeWeapon", "a top level cannot be below 0"},
      {R"({"HEALTH_byTier": [4, 6, 8]})", "$.HEALTH_byTier", "(13 entries), not 3"},
      {R"({"DAMAGE_byTier": [2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15]})", "$.DAMAGE_byTier",
       "(13 entries), not 14"},
      {R"({"HEALTH_byTier": [4, 6, 0, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28]})", "$.HEALTH_byTier[2]",
       "the health of tier 2 cannot be below 1, not 0"},
      {R"({"DAMAGE_byTier": [2, 3, 4, -5, 6, 7, 8, 9, 10, 11, 12, 13, 14]})", "$.DAMAGE_byTier[3]",
       "the damage of tier 3 cannot be below 0, not -5"},
      {R"({"COST_Buy1": "cheap"})", "$.COST_Buy1", "expected"},
      {R"({"COST_Buy": 100})", "$.COST_Buy", "unknown field"},
      {R"([100])", "$", "expected an economy table"},
  };
  test_support::TempDir dir;
  dir.Write("project.json", "{}");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    const auto file = dir.Write("economy/Economy.json", c.json);
    const auto errors = engine::AssetValidator::ValidateFiles(dir.path(), {file});
    // One mistake must give one error, without follow-up complaints; the lines below also need
    // errors[0] to exist.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].file, file.string());
    EXPECT_EQ(errors[0].path, c.path);
    EXPECT_NE(errors[0].message.find(c.message), std::string::npos) << errors[0].message;

    // A new world for each row puts the class-wide values back first, so one row cannot influence
    // the next. Economy::Use is called directly, without a level object.
    engine::TestWorld world({dir.path()});
    Economy::Use(world.world());
    // These are entries that rows above spoil: the first price with -5 and with a word, the health
    // of tier 2 with 0 and the damage of tier 3 with -5. Each has to show its default, whichever
    // row is running.
    EXPECT_EQ(Economy::COST_Buy1, 100);
    EXPECT_EQ(Economy::HEALTH_byTier[2], 8);
    EXPECT_EQ(Economy::DAMAGE_byTier[3], 5);
  }
}

}  // namespace
