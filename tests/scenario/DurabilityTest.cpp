// A campaign in the simulator, killed with SIGKILL at random moments: every level won and committed
// before the kill stays won, the level counter never goes back and the database stays sound.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/Profile.h"
#include "engine/platform/StoredSettings.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

// Plays eight simulator runs against one profile, sends SIGKILL to every second one after a random
// delay, and checks the settings database after each. RunSim spawns the binary and reaps it;
// LevelsWon and IntegrityCheck then open the same settings file from this process, so they have to
// come after it. The level count read after one run picks the next scene and is the baseline for
// the next comparison.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Runs `mergecrowd sim` on the profile; kills it with SIGKILL after killAfterMs (0: lets it finish).
// Returns its stdout, and whether it was killed.
std::string RunSim(const fs::path& profile, const std::string& scene, int seed, int killAfterMs, bool& killed,
                   const fs::path& outFile) {
  const std::string seedText = std::to_string(seed);
  std::vector<std::string> args{MC_BINARY, "sim",    "--scene",   scene,
                                "--seed",  seedText, "--profile", profile.string()};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  // posix_spawn reads the arguments up to a null pointer. The entries point into args, which must
  // not change before the spawn.
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  EXPECT_EQ(posix_spawn(&pid, MC_BINARY, &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  killed = false;
  if (killAfterMs > 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(killAfterMs));
    killed = ::kill(pid, SIGKILL) == 0;
  }
  int status = 0;
  // Waits after a kill too, so the child can no longer write its output or the database when they
  // are read.
  waitpid(pid, &status, 0);
  // kill also succeeds on a child that has exited but is not reaped yet, so only the wait status
  // tells whether the signal ended it. A run done after 300 ms with the kill due at 1200 ms counts
  // as finished.
  killed = killed && WIFSIGNALED(status);
  std::ifstream in(outFile);
  std::stringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string IntegrityCheck(const fs::path& file) {
  sqlite3* db = nullptr;
  std::string result = "cannot open";
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
      result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    // The column text belongs to the statement; result already holds its own copy.
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return result;
}

// Returns -1 when the settings cannot be opened, which fails the comparison with won, as that
// starts at 0.
int LevelsWon(const fs::path& profile) {
  auto store = engine::StoredSettings::OpenReadOnly(engine::SettingsFile(profile));
  return store ? store->GetInt("LastComplitedLevel", 0) : -1;
}

TEST(DurabilityTest, ACampaignKilledAtRandomMomentsKeepsEveryCommittedWin) {
  test_support::TempDir dir;
  const fs::path profile = dir.path() / "profile";
  {
    auto store = engine::StoredSettings::Open(engine::SettingsFile(profile));
    ASSERT_NE(store, nullptr);
    store->SetInt("IsShowTerms", 1);
    ASSERT_TRUE(store->Commit());
  }
  std::mt19937 random(20240617u);
  int won = 0, kills = 0, finished = 0;
  for (int run = 0; run < 8; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    // The level after the last one won, capped at 5: won = 0 gives "Level 1", won = 7 gives "Level
    // 5" again.
    const std::string scene = "Level " + std::to_string(std::min(won + 1, 5));
    // every other run is killed somewhere between start-up and the end of the level
    const int killAfterMs = run % 2 ? std::uniform_int_distribution<int>(20, 1500)(random) : 0;
    bool killed = false;
    const std::string out = RunSim(profile, scene, run + 1, killAfterMs, killed, dir.path() / "out.json");
    const int now = LevelsWon(profile);
    ASSERT_EQ(IntegrityCheck(engine::SettingsFile(profile)), "ok");
    EXPECT_GE(now, won) << "a committed win was lost";
    // A killed run may end before or after its commit, so both won and won + 1 pass here; a
    // finished run is held to the exact count below.
    EXPECT_LE(now, won + 1);
    if (killed) {
      ++kills;
    } else {
      ++finished;
      const bool win = out.find("\"result\":\"win\"") != std::string::npos;
      EXPECT_EQ(now, won + (win ? 1 : 0)) << out;
    }
    won = now;
  }
  EXPECT_GT(finished, 0);
  RecordProperty("kills", kills);
}

}  // namespace
