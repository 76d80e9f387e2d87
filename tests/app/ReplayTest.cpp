// Recorded games: a recording replays to the same results; other rules and a changed state are reported.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/Replay.h"
#include "app/SimCommand.h"
#include "engine/platform/Profile.h"
#include "engine/platform/StoredSettings.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

namespace {

// Records "Level 2" played by the default bot from a profile that has accepted the terms.
struct Recorded {
  // Declared first because the initializer of file calls dir.path(), and members are initialized
  // in the order of their declaration.
  test_support::TempDir dir;
  std::filesystem::path file = dir.path() / "game.rec";
  std::vector<nlohmann::ordered_json> results;

  // Uses EXPECT because a fatal gtest assertion cannot be used in a constructor. If recording
  // fails, results stays empty and the test body still runs, so a test that indexes results must
  // check its size first.
  Recorded() {
    auto store = engine::StoredSettings::Open(engine::SettingsFile(dir.path() / "profile"));
    store->SetInt("IsShowTerms", 1);
    store->SetInt("Gold", 650);
    // Written out before the game starts, since this handle stays open while RecordHeadless plays
    // on the same profile.
    store->Commit();
    app::SimOptions options;
    options.scene = "Level 2";
    // A fixed seed, which the first test finds again in the header of the recording.
    options.seed = 11;
    options.profileDir = dir.path() / "profile";
    options.assetsDir = MC_TEST_ASSETS_DIR;
    app::SimFailure failure{0, ""};
    auto played = app::RecordHeadless(options, file, &failure);
    EXPECT_TRUE(played.has_value()) << failure.message;
    if (played) results = *played;
  }
};

TEST(ReplayTest, ARecordedGameReplaysToTheSameResultWithoutTouchingTheProfile) {
  Recorded rec;
  // Guards the results[0] below: without it a failed recording would lead to an access past the
  // end.
  ASSERT_EQ(rec.results.size(), 1u);
  EXPECT_EQ(rec.results[0]["scene"], "Level 2");
  const int goldAfterRecording = rec.results[0]["gold_after"].get<int>();

  app::ReplayFile file;
  std::string error;
  ASSERT_TRUE(app::LoadReplay(rec.file, file, &error)) << error;
  EXPECT_EQ(file.header.seed, 11u);
  EXPECT_EQ(file.results, rec.results);
  EXPECT_FALSE(file.checksums.empty());
  bool hasGold = false;
  // Looks for 650, the gold from before the game. Finding the amount from after it would mean that
  // the state was taken too late to replay from.
  for (const auto& e : file.header.profile) hasGold |= e["key"] == "Gold" && e["value"] == 650;
  EXPECT_TRUE(hasGold) << "the profile state the game started from is in the recording";

  app::SimFailure failure{0, ""};
  const auto outcome = app::PlayReplayHeadless(file, MC_TEST_ASSETS_DIR, &failure);
  ASSERT_TRUE(outcome.has_value()) << failure.message;
  EXPECT_TRUE(outcome->rulesMatch);
  // 0 means that no check differed; the divergence text is printed only to explain a failure.
  EXPECT_EQ(outcome->firstDifferentFrame, 0) << outcome->divergence;
  EXPECT_EQ(outcome->results, rec.results);
  EXPECT_EQ(outcome->frames, file.endFrames);

  std::ostringstream out, err;
  // The return value serves as the exit code: 0 here, and 1 in the test below where the replay
  // differs. The output is the result as one JSON line.
  EXPECT_EQ(app::ReportReplay(file, *outcome, rec.file.string(), out, err, "sim"), 0) << err.str();
  EXPECT_EQ(out.str(), rec.results[0].dump() + "\n");

  // Opens the recorded profile, not the replay's copy. A replay played on the original could have
  // moved the gold away from the amount the recording left.
  auto store = engine::StoredSettings::Open(engine::SettingsFile(rec.dir.path() / "profile"));
  EXPECT_EQ(store->GetInt("Gold", 0), goldAfterRecording) << "the replay played on a copy";
}

TEST(ReplayTest, AChangedAssetIsReportedWithTheFirstFrameThatDiffers) {
  Recorded rec;
  test_support::TempDir assets;
  // The edit is made in a copy of the assets, so other tests keep reading the untouched files.
  std::filesystem::copy(MC_TEST_ASSETS_DIR, assets.path(), std::filesystem::copy_options::recursive);
  // the first waiting unit of the level stands a metre further to the side
  const auto scene = assets.path() / "scenes" / "Level 2.json";
  std::ifstream in(scene);
  nlohmann::ordered_json level = nlohmann::ordered_json::parse(in);
  // Closed before the same path is opened for writing, which empties the file.
  in.close();
  // The default "" lets objects without a name pass through the comparison instead of throwing.
  for (auto& o : level["objects"])
    if (o.value("name", "") == "Waiting A") o["position"][0] = 1.0;
  std::ofstream(scene) << level.dump(2);

  app::ReplayFile file;
  std::string error;
  ASSERT_TRUE(app::LoadReplay(rec.file, file, &error)) << error;
  app::SimFailure failure{0, ""};
  const auto outcome = app::PlayReplayHeadless(file, assets.path(), &failure);
  ASSERT_TRUE(outcome.has_value()) << failure.message;
  EXPECT_FALSE(outcome->rulesMatch);
  // The state is compared only every kChecksumEvery frames. A unit that is displaced from the
  // start can therefore be reported no earlier than at the first of these checks.
  EXPECT_EQ(outcome->firstDifferentFrame, app::kChecksumEvery) << "the moved unit shows in the first check";

  std::ostringstream out, err;
  // Passes a plain label instead of a real path, as the replay is already loaded and the name only
  // serves the report.
  EXPECT_EQ(app::ReportReplay(file, *outcome, "game.rec", out, err, "sim"), 1);
  EXPECT_NE(err.str().find("recorded with other rules"), std::string::npos) << err.str();
  EXPECT_NE(err.str().find("at frame " + std::to_string(app::kChecksumEvery)), std::string::npos)
      << err.str();
}

// Recording a game does not drop the trace asked for beside it.
TEST(ReplayTest, ARecordedGameAlsoWritesItsTrace) {
  test_support::TempDir dir;
  const auto rec = dir.path() / "game.rec", trace = dir.path() / "trace.jsonl";
  std::ostringstream out, err;
  ASSERT_EQ(app::RunSimCommand({"--scene", "Level 1", "--record", rec.string(), "--trace", trace.string(),
                                "--profile", (dir.path() / "profile").string()},
                               out, err),
            0)
      << err.str();
  std::ifstream in(trace);
  // Each line must be a JSON document of its own, since parse throws on anything else. The trace
  // must hold exactly one win, and more than ten lines in all, so a file with little but the
  // ending does not pass.
  int wins = 0, lines = 0;
  for (std::string l; std::getline(in, l); ++lines) wins += nlohmann::json::parse(l)["event"] == "win";
  EXPECT_EQ(wins, 1);
  EXPECT_GT(lines, 10);
  EXPECT_NE(out.str().find("\"result\":\"win\""), std::string::npos) << out.str();
}

// A recording whose end was cut off (the game was killed) replays as far as it goes and says so.
TEST(ReplayTest, ACutShortRecordingReplaysItsFramesWithAWarning) {
  Recorded rec;
  std::ifstream in(rec.file);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  in.close();
  // The cut keeps 200 lines, so the recording must be longer than that. Otherwise nothing would be
  // cut off, and the loop below could read past the end.
  ASSERT_GT(lines.size(), 200u);
  const auto cut = rec.dir.path() / "cut.rec";
  {
    // The block closes the file, so all lines are written before LoadReplay reads it.
    std::ofstream outFile(cut);
    for (size_t i = 0; i < 200; ++i) outFile << lines[i] << '\n';
  }
  app::ReplayFile file;
  std::string error;
  ASSERT_TRUE(app::LoadReplay(cut, file, &error)) << error;
  // -1 marks a recording without an end line. Loading still succeeds; only the report mentions it.
  EXPECT_EQ(file.endFrames, -1);
  app::SimFailure failure{0, ""};
  const auto outcome = app::PlayReplayHeadless(file, MC_TEST_ASSETS_DIR, &failure);
  ASSERT_TRUE(outcome.has_value()) << failure.message;
  // The checks that survived the cut must still match, so a missing end is not taken for a
  // difference.
  EXPECT_EQ(outcome->firstDifferentFrame, 0) << outcome->divergence;
  std::ostringstream out, err;
  // A cut recording is a warning and not a failure, hence exit code 0 with text on the error
  // stream.
  EXPECT_EQ(app::ReportReplay(file, *outcome, "cut.rec", out, err, "sim"), 0) << err.str();
  EXPECT_NE(err.str().find("cut.rec has no end line: the recording was cut short; its " +
                           std::to_string(outcome->frames) + " frames were replayed"),
            std::string::npos)
      << err.str();
  EXPECT_EQ(out.str(), "") << "the level was not decided within the frames kept";
}

TEST(ReplayTest, ABadRecordingIsRefusedWithItsLine) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"{\"format\":\"mergecrowd-input\",\"version\":1,\"scene\":\"Level 1\",\"profile\":[{\"key\":\"Gold\","
       "\"type\":\"int\",\"value\":\"many\"}]}\n",
       "does not match its type"},
      {"{\"format\":\"mergecrowd-input\",\"version\":1,\"scene\":\"Level 1\"}\n0.02 1 1 -\n# check x 12\n",
       ":3: a check line"},
      {"{\"format\":\"mergecrowd-input\",\"version\":1,\"ads\":\"robot\"}\n", "\"ads\" must be one of"},
  };
  test_support::TempDir dir;
  app::ReplayFile folder;
  std::string why;
  // Passes the temporary folder itself, which must be named as such rather than reported as an
  // unreadable recording.
  EXPECT_FALSE(app::LoadReplay(dir.path(), folder, &why));
  EXPECT_NE(why.find("is a folder, not a recording"), std::string::npos) << why;
  for (const Case& c : cases) {
    // Each case overwrites the same file, and the replay below is a fresh object, so nothing from
    // an earlier case can leak into it.
    const auto file = dir.Write("bad.rec", c.text);
    app::ReplayFile replay;
    std::string error;
    EXPECT_FALSE(app::LoadReplay(file, replay, &error)) << c.text;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

}  // namespace
