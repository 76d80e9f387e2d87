// Whole levels played by the default bot through the simulator, against profiles on disk.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/SimCommand.h"
#include "engine/platform/Profile.h"
#include "engine/platform/StoredSettings.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

namespace {

using nlohmann::json;

// Plays levels through RunSim on temporary profiles and compares three accounts of the same game:
// the returned result, the trace and the settings left on disk. PrepareProfile commits the
// starting values first, then Play runs the level and returns its result together with the trace
// text. TraceEvents parses that text for Phases and Count, while StoredInts reads the profile once
// the run is over. The command-line cases go through RunSimCommand instead and compare exit codes
// and messages.
struct Played {
  app::SimResult result;
  std::string trace;
};

// Writes the ints into the stored settings of a profile folder.
void PrepareProfile(const std::filesystem::path& profile,
                    const std::vector<std::pair<std::string, int>>& ints) {
  auto store = engine::StoredSettings::Open(engine::SettingsFile(profile));
  ASSERT_NE(store, nullptr);
  for (const auto& [key, value] : ints) store->SetInt(key, value);
  ASSERT_TRUE(store->Commit());
}

// Returns an empty map when the settings cannot be opened; the tests read it with at(), which
// throws on a missing key and so fails the test. Entries of other types are left out, because
// std::get<int> would throw on them.
std::map<std::string, int> StoredInts(const std::filesystem::path& profile) {
  auto store = engine::StoredSettings::Open(engine::SettingsFile(profile));
  std::map<std::string, int> ints;
  if (!store) return ints;
  for (const auto& e : store->List())
    if (e.type == engine::StoredSettings::Type::Int) ints[e.key] = std::get<int>(e.value);
  return ints;
}

Played Play(const std::string& scene, const std::filesystem::path& profile, uint64_t seed = 1) {
  std::ostringstream trace;
  app::SimOptions options;
  options.scene = scene;
  options.seed = seed;
  options.profileDir = profile;
  options.assetsDir = MC_TEST_ASSETS_DIR;
  options.trace = &trace;
  app::SimFailure failure{0, ""};
  const auto result = app::RunSim(options, &failure);
  EXPECT_TRUE(result.has_value()) << failure.message;
  // A failed run has already been recorded by the expectation above; the caller then gets a
  // default result and goes on to its own checks.
  return {result.value_or(app::SimResult{}), trace.str()};
}

// Each line has to be one complete JSON value: parse throws on a blank or broken line, which fails
// the test.
std::vector<json> TraceEvents(const std::string& trace) {
  std::vector<json> events;
  std::istringstream in(trace);
  for (std::string line; std::getline(in, line);) events.push_back(json::parse(line));
  return events;
}

// Keeps the order and any repeats, so comparing the whole list also catches a phase entered twice.
std::vector<std::string> Phases(const std::vector<json>& events) {
  std::vector<std::string> phases;
  for (const json& e : events)
    if (e["event"] == "phase") phases.push_back(e["state"]);
  return phases;
}

int Count(const std::vector<json>& events, const std::string& name) {
  int n = 0;
  // The comparison adds 1 for a match and 0 otherwise.
  for (const json& e : events) n += e["event"] == name;
  return n;
}

TEST(LevelScenarioTest, ANewPlayerWinsTheFirstLevelWithTheStartingUnit) {
  test_support::TempDir profile;
  PrepareProfile(profile.path(), {{"IsShowTerms", 1}});
  const Played played = Play("Level 1", profile.path());
  const app::SimResult& r = played.result;

  EXPECT_EQ(r.result, "win");
  EXPECT_EQ(r.gridUnits, 1) << "one tier-0 unit on cell 1";
  EXPECT_GT(r.crowdPeak, 1) << "the crowd picked up waiting units";
  EXPECT_GE(r.kills, 2) << "at least two castle defenders";
  EXPECT_EQ(r.goldBefore, 200);
  // Each kill pays 50 and the win 200, so two kills take the starting 200 to 200 + 100 + 200 =
  // 500.
  EXPECT_EQ(r.goldAfter, r.goldBefore + r.kills * 50 + 200);

  const auto stored = StoredInts(profile.path());
  EXPECT_EQ(stored.at("LastComplitedLevel"), 1);
  EXPECT_EQ(stored.at("FirstLevelComplited"), 1);
  EXPECT_EQ(stored.at("Gold"), r.goldAfter);

  // the trace tells the same story: no grid phase for a new player, every kill and coin accounted for
  const auto events = TraceEvents(played.trace);
  EXPECT_EQ(Phases(events), (std::vector<std::string>{"Run", "Fight", "End"}));
  EXPECT_EQ(Count(events, "kill"), r.kills);
  // The peak includes the starting unit, so a peak of 6 goes with 5 pickups.
  EXPECT_EQ(Count(events, "pickup"), r.crowdPeak - 1);
  int goldChange = 0;
  for (const json& e : events) {
    if (e["event"] == "gold") goldChange += e["change"].get<int>();
    if (e["event"] == "kill") {
      EXPECT_EQ(e["paid"], 50) << "a kill at income level 0";
    }
  }
  // The changes are summed over the whole trace, so a payment missing from it, or traced twice,
  // shows up here.
  EXPECT_EQ(goldChange, r.goldAfter - r.goldBefore);
  // The indexes below count back from the end; with fewer than three events the unsigned
  // subtraction would wrap round.
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events[events.size() - 3]["event"], "door");
  EXPECT_EQ(events[events.size() - 2]["event"], "win");
  // The win's reward of 200 is the very last event, so anything traced after it would shift all
  // three checks.
  EXPECT_EQ(events.back()["event"], "gold");
  EXPECT_EQ(events.back()["change"], 200);
}

TEST(LevelScenarioTest, TheBossLevelIsWonWithAMergedGridOfHighTiers) {
  test_support::TempDir profile;
  // no gold: the shop stays shut, so the grid holds the merged units only
  PrepareProfile(profile.path(), {{"IsShowTerms", 1},
                                  {"Gold", 0},
                                  {"FirstLevelComplited", 1},
                                  {"LastComplitedLevel", 4},
                                  {"Tier 0", 6},
                                  {"Tier 1", 6},
                                  {"Tier 2", 5},
                                  {"Tier 3", 4},
                                  {"Tier 4", 4}});
  const Played played = Play("Level 5", profile.path());
  const app::SimResult& r = played.result;

  EXPECT_EQ(r.result, "win");
  // 4 + 4 -> 5, 5 + 5 -> 6, 6 + 6 -> 7: a 7 and a 6 leave the grid
  EXPECT_EQ(r.gridUnits, 2);
  const auto stored = StoredInts(profile.path());
  EXPECT_EQ(stored.at("LastComplitedLevel"), 5);
  EXPECT_EQ(stored.at("FirstLevelComplited"), 1);
  EXPECT_EQ(stored.at("Gold"), r.goldAfter);
  EXPECT_EQ(stored.at("LastTier"), 7);
  // Five stored units less three merges leave two, which take the first two cells; -1 marks the
  // seven empty ones.
  const std::vector<int> tiers{7, 6, -1, -1, -1, -1, -1, -1, -1};
  for (size_t i = 0; i < tiers.size(); ++i) EXPECT_EQ(stored.at("Tier " + std::to_string(i)), tiers[i]) << i;

  const auto events = TraceEvents(played.trace);
  EXPECT_EQ(Phases(events), (std::vector<std::string>{"Grid", "Run", "Fight", "End"}));
  EXPECT_EQ(Count(events, "merge"), 3);
  int bossDeaths = 0, enemyDeaths = 0;
  for (const json& e : events)
    if (e["event"] == "death" && e["side"] == "enemy") {
      ++enemyDeaths;
      // Adds 1 for the boss and 0 for other enemies, so the total must come to exactly one.
      bossDeaths += e["boss"].get<bool>();
    }
  EXPECT_EQ(bossDeaths, 1);
  EXPECT_EQ(enemyDeaths, r.kills) << "every enemy death is a paid kill";
}

TEST(LevelScenarioTest, TheSameSeedPlaysTheSameGame) {
  Played runs[2];
  for (Played& run : runs) {
    // Each run needs a folder of its own: a win changes the stored level and gold, and the second
    // run would start from a different state.
    test_support::TempDir profile;
    PrepareProfile(profile.path(), {{"IsShowTerms", 1}});
    run = Play("Level 2", profile.path(), 7);
  }
  EXPECT_EQ(runs[0].result.ToJson().dump(), runs[1].result.ToJson().dump());
  EXPECT_EQ(runs[0].trace, runs[1].trace);
  // Makes sure the compared traces contain zone events, so the equality above covers them as well.
  EXPECT_GT(Count(TraceEvents(runs[0].trace), "zone"), 0);
}

// The crowd follows the finger only once the terms are accepted; a fresh profile is shown the terms on
// the first frame, the bot accepts them on screen and the first level is won.
TEST(LevelScenarioTest, AFreshProfileAcceptsTheTermsOnScreenAndRuns) {
  test_support::TempDir profile;
  app::SimOptions options;
  options.scene = "Level 1";
  options.profileDir = profile.path();
  options.assetsDir = MC_TEST_ASSETS_DIR;
  const auto r = app::RunSim(options, nullptr);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->result, "win");
  EXPECT_GT(r->crowdPeak, 1);
  // Nothing was stored before this run, so the accepted terms and the won level can only come from
  // the run itself.
  const auto stored = StoredInts(profile.path());
  EXPECT_EQ(stored.at("IsShowTerms"), 1);
  EXPECT_EQ(stored.at("LastComplitedLevel"), 1);
}

// Every refusal returns 2, so the expected text is what tells one cause from another. The seed
// rows test both sides of the range: -3 is refused, while 18446744073709551615, the largest 64-bit
// unsigned value, is accepted and the level is played.
TEST(SimCommandTest, BadUsageAndScenesThatCannotBePlayed) {
  test_support::TempDir profile;
  const std::string dir = profile.path().string();
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string says;  // on stdout for code 0, else on stderr
  } cases[] = {
      {{"--help"}, 0, "usage: mergecrowd sim"},
      {{"--profile", dir}, 2, "--scene"},
      {{"--scene", "Level 1", "--bot", "nobody", "--profile", dir}, 2, "unknown bot 'nobody'"},
      {{"--scene", "Level 1", "--seed", "-3", "--profile", dir}, 2, "--seed"},
      {{"--scene", "Level 1", "--seed", "18446744073709551615", "--profile", dir},
       0,
       "\"scene\":\"Level 1\""},
      {{"--scene", "Level 1", "--frames", "3", "--profile", dir}, 2, "unexpected argument '--frames'"},
      {{"--scene", "No Such Level", "--profile", dir}, 2, "'No Such Level' could not be loaded"},
      {{"--scene", "Empty", "--profile", dir}, 2, "not a level"},
  };
  for (const Case& c : cases) {
    std::ostringstream out, err;
    EXPECT_EQ(app::RunSimCommand(c.args, out, err), c.code) << c.says;
    EXPECT_NE((c.code == 0 ? out : err).str().find(c.says), std::string::npos)
        << c.says << "\nout: " << out.str() << "\nerr: " << err.str();
  }
}

}  // namespace
