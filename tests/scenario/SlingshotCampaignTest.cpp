// The slingshot levels inside the campaign: a fresh profile meets both among its first levels, and the
// default bot crosses them through the same screens as the track levels (the win screen's "No, thanks"
// leads on, the level label and the records count them like any other level).
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/SimCommand.h"
#include "engine/platform/Profile.h"
#include "engine/platform/StoredSettings.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

namespace {

TEST(SlingshotCampaign, TwelveLevelsFromAFreshProfileCrossBothSlingshotLevels) {
  test_support::TempDir profile;
  app::SimOptions options;
  options.profileDir = profile.path();
  options.assetsDir = MC_TEST_ASSETS_DIR;
  std::ostringstream lines;
  app::SimFailure failure{0, ""};
  const auto campaign = app::RunCampaign(options, 12, &failure, &lines);
  ASSERT_TRUE(campaign.has_value()) << failure.message;
  ASSERT_EQ(campaign->levels.size(), 12u) << lines.str();
  EXPECT_EQ(campaign->timeouts, 0) << lines.str();

  // the level number counts the slingshot levels like the others, and the one after a slingshot
  // level's win is the next entry of the level list
  const struct {
    int number;
    const char* scene;
    const char* next;
  } expected[] = {{6, "Slingshot 1", "Level 6"}, {9, "Slingshot 2", "Level 8"}};
  for (const auto& e : expected) {
    bool won = false;
    for (size_t i = 0; i < campaign->levels.size(); ++i) {
      const app::CampaignLevel& l = campaign->levels[i];
      if (l.levelNumber != e.number) continue;
      EXPECT_EQ(l.result.scene, e.scene);
      EXPECT_NE(l.result.result, "timeout") << e.scene;
      if (l.result.result != "win") continue;
      won = true;
      EXPECT_GE(l.result.kills, 7) << e.scene;
      // the win and every kill pay at least their base reward (income levels raise both)
      EXPECT_GE(l.result.goldAfter, l.result.goldBefore + 200 + 50 * l.result.kills) << e.scene;
      if (i + 1 < campaign->levels.size()) {
        EXPECT_EQ(campaign->levels[i + 1].result.scene, e.next);
        EXPECT_EQ(campaign->levels[i + 1].levelNumber, e.number + 1);
      }
    }
    EXPECT_TRUE(won) << e.scene << " was never won:\n" << lines.str();
  }

  auto store = engine::StoredSettings::Open(engine::SettingsFile(profile.path()));
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->GetInt("LastComplitedLevel", 0), campaign->wins);
  // every level start was recorded, the slingshot levels' too
  EXPECT_EQ(store->GetInt("LevelPlayCount", 0), 12);
}

}  // namespace
