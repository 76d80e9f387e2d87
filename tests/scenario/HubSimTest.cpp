#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/HubBot.h"
#include "engine/platform/Profile.h"
#include "engine/platform/StoredSettings.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

namespace {

std::vector<nlohmann::json> Lines(const std::string& text) {
  std::vector<nlohmann::json> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
  return out;
}

// The bot plays the hub through its screens: the levels wrap over the three level scenes, the lost
// level is retried, the coins and the counter are kept in the profile's save document.
TEST(HubSimTest, PlaysTheLoopThroughItsScreens) {
  test_support::TempDir profile;
  app::HubSimOptions options;
  options.levels = 4;
  options.profileDir = profile.path();
  options.assetsDir = MC_TEST_ASSETS_DIR;
  std::ostringstream out, err;
  ASSERT_EQ(app::RunHubSim(options, out, err), 0) << err.str();
  const auto lines = Lines(out.str());
  struct Expected {
    int level;
    const char* scene;
    const char* result;
    int coins;
  } expected[] = {{1, "Hub Level 1", "win", 10},
                  {2, "Hub Level 2", "lose", 10},
                  {2, "Hub Level 2", "win", 30},
                  {3, "Hub Level 3", "win", 60},
                  {4, "Hub Level 1", "win", 70}};
  ASSERT_EQ(lines.size(), std::size(expected) + 1) << out.str();
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(lines[i].dump());
    EXPECT_EQ(lines[i]["level"], expected[i].level);
    EXPECT_EQ(lines[i]["scene"], expected[i].scene);
    EXPECT_EQ(lines[i]["result"], expected[i].result);
    EXPECT_EQ(lines[i]["coins"], expected[i].coins);
  }
  EXPECT_EQ(lines.back()["wins"], 4);
  EXPECT_EQ(lines.back()["losses"], 1);
  auto store = engine::StoredSettings::Open(engine::SettingsFile(profile.path()));
  const auto doc = nlohmann::json::parse(store->GetString("Data"));
  EXPECT_EQ(doc["Game"]["Level"]["Value"], 3);  // the last win screen was not closed
  EXPECT_EQ(doc["Game"]["Coins"]["Value"], 70);
}

// A save document holding the largest counter and coins (damaged, or played for ever): the counter and the
// coins stop at the int range instead of wrapping to negative values, and the label still counts on.
TEST(HubSimTest, TheCounterAndTheCoinsStopAtTheIntRange) {
  {
    // the lowest counter and coins count up from there and are reported with their sign
    test_support::TempDir profile;
    auto store = engine::StoredSettings::Open(engine::SettingsFile(profile.path()));
    store->SetString("Data",
                     R"({"Game": {"Level": {"Value": -2147483648}, "Coins": {"Value": -2147483648}}})");
    store->Commit();
    store.reset();
    app::HubSimOptions options;
    options.levels = 1;
    options.profileDir = profile.path();
    options.assetsDir = MC_TEST_ASSETS_DIR;
    std::ostringstream out, err;
    ASSERT_EQ(app::RunHubSim(options, out, err), 0) << err.str();
    const auto lines = Lines(out.str());
    ASSERT_EQ(lines.size(), 2u) << out.str();
    EXPECT_EQ(lines[0]["level"], -2147483647LL) << "the label shows the counter + 1";
    EXPECT_GT(lines[0]["coins"], -2147483648LL) << "the level's reward was added";
    EXPECT_LT(lines[0]["coins"], 0) << "and the sign kept";
  }
  test_support::TempDir profile;
  {
    auto store = engine::StoredSettings::Open(engine::SettingsFile(profile.path()));
    store->SetString("Data", R"({"Game": {"Level": {"Value": 2147483647}, "Coins": {"Value": 2147483640}}})");
    store->Commit();
  }
  app::HubSimOptions options;
  options.levels = 2;
  options.profileDir = profile.path();
  options.assetsDir = MC_TEST_ASSETS_DIR;
  std::ostringstream out, err;
  ASSERT_EQ(app::RunHubSim(options, out, err), 0) << err.str();
  const auto lines = Lines(out.str());
  ASSERT_GE(lines.size(), 2u) << out.str();
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    SCOPED_TRACE(lines[i].dump());
    EXPECT_EQ(lines[i]["level"], 2147483648LL) << "the label shows the counter + 1";
    EXPECT_GE(lines[i]["coins"], 2147483640LL);
  }
  auto store = engine::StoredSettings::Open(engine::SettingsFile(profile.path()));
  const auto doc = nlohmann::json::parse(store->GetString("Data"));
  EXPECT_EQ(doc["Game"]["Level"]["Value"], 2147483647);
  EXPECT_EQ(doc["Game"]["Coins"]["Value"], 2147483647);
}

}  // namespace
