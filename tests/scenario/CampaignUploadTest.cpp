#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/CollectorProcess.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

namespace {

using nlohmann::json;

std::vector<json> JsonLines(const std::filesystem::path& file) {
  std::vector<json> out;
  std::ifstream in(file);
  for (std::string l; std::getline(in, l);)
    if (!l.empty()) out.push_back(json::parse(l));
  return out;
}

// key -> value of an uploaded event's parameters, and the keys in their order.
std::map<std::string, json> ParamsOf(const json& event, std::vector<std::string>* keys = nullptr) {
  std::map<std::string, json> out;
  for (const json& p : event["parameters"]) {
    out[p["key"]] = p["value"];
    if (keys) keys->push_back(p["key"]);
  }
  return out;
}

std::string Digits(const std::string& name) {
  std::string d;
  for (char c : name)
    if (c >= '0' && c <= '9') d += c;
  return d;
}

// A campaign in the simulator uploads its level records to the local collector; the collector's file
// holds one level_start and one level_finish for every level played, with the values the level
// sequencing computes from the progress at that moment.
TEST(CampaignUpload, TheCollectorReceivesEveryLevelRecordOfACampaign) {
  test_support::TempDir dir;
  const auto received = dir.path() / "received.jsonl";
  test_support::CollectorProcess collector(received.string());
  ASSERT_FALSE(collector.url.empty());
  const auto profile = dir.path() / "profile";
  const auto levelsOut = dir.path() / "levels.jsonl";
  const std::string command = "MERGECROWD_ASSETS='" + std::string(MC_TEST_ASSETS_DIR) +
                              "' MERGECROWD_COLLECTOR_URL='" + collector.url + "' MERGECROWD_PROBE_URL='' '" +
                              MC_BINARY + "' sim --profile '" + profile.string() +
                              "' --levels 3 --ads watch > '" + levelsOut.string() + "' 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  // the run gave its uploader up to 2 s at exit; the collector has written what it got
  EXPECT_EQ(collector.Stop(), 0);

  std::vector<json> played = JsonLines(levelsOut);
  ASSERT_EQ(played.size(), 4u) << "three levels and the summary";
  played.pop_back();
  std::vector<json> starts, finishes;
  int watchedTriples = 0;  // with ads on the bot takes the win screen's offer to triple the coins
  for (const json& e : JsonLines(received)) {
    if (e["service"] != "metrics") continue;
    if (e["name"] == "video_ads_watch") {
      auto p = ParamsOf(e);
      watchedTriples += p["placement"] == "getx3_coins" && p["result"] == "watched";
    }
    if (e["name"] == "level_start") starts.push_back(e);
    if (e["name"] == "level_finish") finishes.push_back(e);
  }
  ASSERT_EQ(starts.size(), played.size());
  ASSERT_EQ(finishes.size(), played.size());

  // the level scenes of the sequence
  std::ifstream sequenceFile(std::string(MC_TEST_ASSETS_DIR) + "/templates/LevelSequence.json");
  const json sequence = json::parse(sequenceFile, nullptr, false, true);
  const int N = static_cast<int>(sequence.at("components").at(0).at("sceneNames").size());
  ASSERT_GT(N, 0);
  int won = 0;
  for (size_t i = 0; i < played.size(); ++i) {
    const std::string scene = played[i]["scene"];
    const std::string result = played[i]["result"];
    const int count = static_cast<int>(i) + 1;
    const int number = won % N + 1;
    const int loop = static_cast<int>(std::ceil((won + 1) / static_cast<double>(N)));
    SCOPED_TRACE(scene + " " + result);
    std::vector<std::string> keys;
    auto s = ParamsOf(starts[i], &keys);
    EXPECT_EQ(keys, (std::vector<std::string>{"level_number", "level_name", "level_count", "level_diff",
                                              "level_loop", "level_random", "level_type", "game_mode"}));
    EXPECT_EQ(s["level_number"], number);
    EXPECT_EQ(s["level_name"], "level_" + Digits(scene));
    EXPECT_EQ(s["level_count"], count);
    EXPECT_EQ(s["level_loop"], loop);
    EXPECT_EQ(s["level_random"], false);
    EXPECT_EQ(s["level_type"], number % 3 == 0 ? "boss" : "normal");
    EXPECT_EQ(s["game_mode"], "default");
    EXPECT_EQ(s["level_diff"], "normal");

    keys.clear();
    auto f = ParamsOf(finishes[i], &keys);
    EXPECT_EQ(keys, (std::vector<std::string>{"level_number", "level_name", "level_count", "level_diff",
                                              "level_loop", "result", "time", "progress", "level_random",
                                              "level_type", "continue", "game_mode"}));
    EXPECT_EQ(f["level_number"], number);
    EXPECT_EQ(f["level_name"], "level_" + Digits(scene));
    EXPECT_EQ(f["level_count"], count);
    EXPECT_EQ(f["level_loop"], loop);
    EXPECT_EQ(f["result"], result);
    if (result == "win") {
      EXPECT_EQ(f["progress"], 100);
    } else {
      EXPECT_GE(f["progress"].get<int>(), 0);
      EXPECT_LE(f["progress"].get<int>(), 99);
    }
    EXPECT_GE(f["time"].get<int>(), 0);
    // the record is computed half a second after the level ends, in whole seconds since the run began
    EXPECT_LE(f["time"].get<double>(), played[i]["game_seconds"].get<double>() + 0.5);
    EXPECT_EQ(f["level_type"], number % 5 == 0 ? "boss" : "normal");
    EXPECT_EQ(f["continue"], 0);
    if (result == "win") ++won;
  }
  EXPECT_GE(watchedTriples, 1);
}

TEST(CampaignUpload, SimRefusesAnUnknownAdViewer) {
  const std::string command = "MERGECROWD_ASSETS='" + std::string(MC_TEST_ASSETS_DIR) + "' '" + MC_BINARY +
                              "' sim --levels 1 --ads sometimes > /dev/null 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
}

}  // namespace
