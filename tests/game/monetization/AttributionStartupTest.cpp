/*
 * Checks when the attribution service starts and whether that start counts as a session. The tests
 * load a scene, step frames, then read the service, and the first one also reads the "session"
 * events and the stored time of the last session. That stored time has to be in the settings
 * before the scene loads, because the start-up compares against it.
 */
#include "engine/services/AttributionStartup.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "FrontsWorld.h"
#include "engine/platform/StoredSettings.h"
#include "game/monetization/AttributionControll.h"

using fronts_test::FrontsWorld;

namespace {

// The start-up before the front in the data: it still starts after the front set the session rule.
const char* kScene = R"({"objects": [
  {"name": "Startup", "components": [{"type": "AttributionStartup"}]},
  {"name": "Front", "components": [{"type": "AttributionControll"}]},
  {"name": "Again", "components": [{"type": "AttributionStartup"}]}]})";

TEST(AttributionStartupTest, StartsTheServiceOnceARunAndCountsSessionsByTheFiveSecondRule) {
  const struct {
    const char* name;
    std::optional<int> lastSessionSecondsAgo;  // none: the install's first session
    bool counted;
  } table[] = {
      {"first session of the install", std::nullopt, true},
      {"3 s after the last", 3, false},
      {"4 s after the last", 4, false},
      {"5 s after the last", 5, true},
      {"a day after the last", 86400, true},
  };
  for (const auto& row : table) {
    FrontsWorld f;
    // The clock gives milliseconds while the stored session time is a decimal string of whole
    // seconds, hence the division.
    const long long now = f.clock->NowMillis() / 1000;
    if (row.lastSessionSecondsAgo)
      f.tw->Settings().SetString(engine::OutboxAttribution::kLastSessionKey,
                                 std::to_string(now - *row.lastSessionSecondsAgo));
    EXPECT_FALSE(f.S().GetAttribution().Started()) << row.name;
    f.tw.LoadSceneJson(engine::Json::parse(kScene));
    EXPECT_FALSE(f.S().GetAttribution().Started()) << row.name << ": not before the first frame";
    f.tw.Frames(2);
    EXPECT_TRUE(f.S().GetAttribution().Started()) << row.name;
    // The scene holds two AttributionStartup objects, so a count of 1 also shows that the second
    // adds no session.
    EXPECT_EQ(f.Events("session").size(), row.counted ? 1u : 0u) << row.name;
    const std::string stored = f.tw->Settings().GetString(engine::OutboxAttribution::kLastSessionKey);
    // An uncounted row expects the value written above, such as now - 3 for the 3 s row; a counted
    // one expects now. The row without a time is counted, so its value_or fallback is not used.
    EXPECT_EQ(stored, std::to_string(row.counted ? now : now - row.lastSessionSecondsAgo.value_or(0)))
        << row.name << ": only a counted session moves the last session";
  }
}

TEST(AttributionStartupTest, TheStartupSceneStartsTheServiceWithItsRule) {
  FrontsWorld f;
  ASSERT_TRUE(f.tw.LoadScene("Start"));
  f.tw.Frames(2);  // the first level is loaded meanwhile: its level base's start-up counts nothing more
  EXPECT_TRUE(f.S().GetAttribution().Started());
  // The cast to a reference throws if the service is of another type, which fails the test instead
  // of reading a wrong object.
  auto& service = dynamic_cast<engine::OutboxAttribution&>(f.S().GetAttribution());
  EXPECT_EQ(service.MinTimeBetweenSessions(), Pelmora::AttributionControll::kMinTimeBetweenSessions);
  EXPECT_EQ(service.Sessions(), 1);
}

}  // namespace
