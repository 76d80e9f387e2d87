// A campaign played by the default bot through the screens, from the start-up scene.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/SimCommand.h"
#include "engine/platform/Profile.h"
#include "engine/platform/StoredSettings.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

namespace {

// A fresh profile plays five levels in a row without any preparation: the bot accepts the terms on the
// first level (whose run starts at once), wins it, and goes on through the win and lose screens.
TEST(CampaignTest, FiveLevelsFromTheStartUpSceneOnAFreshProfile) {
  test_support::TempDir profile;
  app::SimOptions options;
  options.profileDir = profile.path();
  options.assetsDir = MC_TEST_ASSETS_DIR;
  std::ostringstream lines;
  app::SimFailure failure{0, ""};
  const auto campaign = app::RunCampaign(options, 5, &failure, &lines);
  ASSERT_TRUE(campaign.has_value()) << failure.message;
  ASSERT_EQ(campaign->levels.size(), 5u);
  EXPECT_EQ(campaign->timeouts, 0);
  EXPECT_EQ(campaign->wins + campaign->losses, 5);

  const app::CampaignLevel& first = campaign->levels[0];
  EXPECT_EQ(first.result.scene, "Level 1");
  EXPECT_EQ(first.levelNumber, 1);
  EXPECT_EQ(first.result.result, "win");
  EXPECT_EQ(first.purchases, 0) << "the first level has no grid phase";

  // levels follow the wins: a win moves to the next level, a loss plays the same one again
  int expected = 1;
  for (const app::CampaignLevel& l : campaign->levels) {
    EXPECT_EQ(l.levelNumber, expected);
    EXPECT_EQ(l.result.scene, "Level " + std::to_string((expected - 1) % 5 + 1));
    if (l.result.result == "win") ++expected;
  }
  EXPECT_EQ(campaign->levelsWon, campaign->wins);
  int bought = 0;
  for (const app::CampaignLevel& l : campaign->levels) bought += l.purchases + l.upgrades;
  EXPECT_GT(bought, 0) << "the bot spends its gold in the shop";

  auto store = engine::StoredSettings::Open(engine::SettingsFile(profile.path()));
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->GetInt("IsShowTerms", 0), 1);
  EXPECT_EQ(store->GetInt("LastComplitedLevel", 0), campaign->wins);
  EXPECT_EQ(store->GetInt("Gold", 0), campaign->gold);

  std::istringstream in(lines.str());
  int count = 0;
  for (std::string line; std::getline(in, line);) {
    const auto j = nlohmann::json::parse(line);
    for (const char* key : {"scene", "result", "level_number", "purchases", "upgrades", "kills"})
      EXPECT_TRUE(j.contains(key)) << key << " in " << line;
    ++count;
  }
  EXPECT_EQ(count, 5);
}

TEST(CampaignTest, ASceneThatIsNotALevelIsRefused) {
  test_support::TempDir profile;
  app::SimOptions options;
  options.scene = "Units";
  options.profileDir = profile.path();
  options.assetsDir = MC_TEST_ASSETS_DIR;
  app::SimFailure failure{0, ""};
  EXPECT_FALSE(app::RunSim(options, &failure).has_value());
  EXPECT_EQ(failure.exitCode, 2);
  EXPECT_NE(failure.message.find("'Units'"), std::string::npos) << failure.message;
}

// The level the start-up scene opens cannot be built: the campaign ends with the scene's name instead of
// waiting forever for a level to begin.
TEST(CampaignTest, ALevelThatCannotBeLoadedEndsTheCampaign) {
  for (const char* broken : {"{\"objects\": [", R"({"objects": [{"template": "No Such Template"}]})"}) {
    test_support::TempDir assets, profile;
    std::filesystem::copy(MC_TEST_ASSETS_DIR, assets.path(), std::filesystem::copy_options::recursive);
    assets.Write("scenes/Level 1.json", broken);
    app::SimOptions options;
    options.profileDir = profile.path();
    options.assetsDir = assets.path().string();
    app::SimFailure failure{0, ""};
    EXPECT_FALSE(app::RunCampaign(options, 3, &failure, nullptr).has_value()) << broken;
    EXPECT_EQ(failure.exitCode, 2) << broken;
    EXPECT_NE(failure.message.find("'Level 1'"), std::string::npos) << failure.message;
  }
}

// A profile whose upgrade levels sit at the top of the int range (damaged, the game never writes them):
// the campaign still counts the level's upgrades without overflowing.
TEST(CampaignTest, UpgradeLevelsAtTheEndOfTheIntRangeAreCounted) {
  test_support::TempDir profile;
  {
    auto store = engine::StoredSettings::Open(engine::SettingsFile(profile.path()));
    store->SetInt("Level_UpgradeWeapon", 2147483647);
    store->SetInt("Level_UpgradeGold", 2147483647);
    store->Commit();
  }
  app::SimOptions options;
  options.profileDir = profile.path();
  options.assetsDir = MC_TEST_ASSETS_DIR;
  app::SimFailure failure{0, ""};
  const auto campaign = app::RunCampaign(options, 1, &failure, nullptr);
  ASSERT_TRUE(campaign.has_value()) << failure.message;
  ASSERT_EQ(campaign->levels.size(), 1u);
  EXPECT_EQ(campaign->levels[0].upgrades, 0) << "both rows stay at their top: nothing to buy";
}

// A level list that never leads to a level (empty, or naming the start-up scene, which only loads the
// next entry) ends the campaign with the open scene's name instead of running for ever.
TEST(CampaignTest, ALevelListWithoutANextLevelEndsTheCampaign) {
  struct Case {
    nlohmann::json names;
    size_t played;
  } cases[] = {{nlohmann::json::array(), 0}, {{"Level 1", "Start"}, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names.dump());
    test_support::TempDir assets, profile;
    std::filesystem::copy(MC_TEST_ASSETS_DIR, assets.path(), std::filesystem::copy_options::recursive);
    const auto file = assets.path() / "templates" / "LevelSequence.json";
    nlohmann::json sequence = nlohmann::json::parse(std::ifstream(file));
    sequence["components"][0]["sceneNames"] = c.names;
    assets.Write("templates/LevelSequence.json", sequence.dump());
    app::SimOptions options;
    options.profileDir = profile.path();
    options.assetsDir = assets.path().string();
    options.maxGameSeconds = 30;
    app::SimFailure failure{0, ""};
    std::ostringstream lines;
    EXPECT_FALSE(app::RunCampaign(options, 3, &failure, &lines).has_value());
    EXPECT_EQ(failure.exitCode, 2);
    EXPECT_NE(failure.message.find("no level started within 30 s"), std::string::npos) << failure.message;
    EXPECT_NE(failure.message.find("'Start'"), std::string::npos) << failure.message;
    std::istringstream played(lines.str());
    size_t count = 0;
    for (std::string line; std::getline(played, line);) ++count;
    EXPECT_EQ(count, c.played) << lines.str();
  }
}

}  // namespace
