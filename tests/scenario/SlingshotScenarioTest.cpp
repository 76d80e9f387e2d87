// Slingshot levels played through the simulator: the default bot pulls the stick and wins, a player
// who never touches the screen loses the ford.
#include <gtest/gtest.h>

#include <string>

#include "app/SimCommand.h"
#include "engine/platform/Profile.h"
#include "engine/platform/StoredSettings.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

namespace {

// Plays both slingshot scenes twice through RunSim, once with the default bot and once with the
// idle one, and compares the outcome, the gold and the stored level. Play returns the result of a
// run, and StoredInt then reads what that run left in its profile.
app::SimResult Play(const std::string& scene, const std::string& bot, const std::filesystem::path& profile) {
  app::SimOptions options;
  options.scene = scene;
  options.bot = bot;
  options.profileDir = profile;
  options.assetsDir = MC_TEST_ASSETS_DIR;
  app::SimFailure failure{0, ""};
  const auto result = app::RunSim(options, &failure);
  EXPECT_TRUE(result.has_value()) << failure.message;
  return result.value_or(app::SimResult{});
}

// A missing key gives 0 but an unopened store gives -1, so an unreadable profile cannot pass for a
// lost level.
int StoredInt(const std::filesystem::path& profile, const std::string& key) {
  auto store = engine::StoredSettings::Open(engine::SettingsFile(profile));
  return store ? store->GetInt(key, 0) : -1;
}

TEST(SlingshotScenario, BotWinsAndAnIdlePlayerLosesEachLevel) {
  for (const char* scene : {"Slingshot 1", "Slingshot 2"}) {
    test_support::TempDir winner;
    const app::SimResult won = Play(scene, "default", winner.path());
    EXPECT_EQ(won.result, "win") << scene;
    EXPECT_GE(won.kills, 7) << scene;
    // An exact sum: 7 kills add 200 + 350 = 550.
    EXPECT_EQ(won.goldAfter, won.goldBefore + 200 + 50 * won.kills) << scene;
    EXPECT_EQ(StoredInt(winner.path(), "LastComplitedLevel"), 1) << scene;

    // A second folder keeps the winner's stored level out of the idle run, which expects 0.
    test_support::TempDir idle;
    const app::SimResult lost = Play(scene, "idle", idle.path());
    EXPECT_EQ(lost.result, "lose") << scene;
    EXPECT_EQ(lost.goldAfter, lost.goldBefore) << scene;
    EXPECT_EQ(StoredInt(idle.path(), "LastComplitedLevel"), 0) << scene;
  }
}

}  // namespace
