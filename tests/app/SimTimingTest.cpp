// `sim --timing`: the whole process's instants on standard error, the result on standard output as
// without it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Cli.h"
#include "engine/platform/StoredSettings.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

namespace {

// Runs a shell command and returns its standard output; standard error is not captured, so callers
// redirect it. If the pipe cannot be opened, code is left as it was, which is why callers start it
// at -1.
std::string Output(const std::string& command, int& code) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return output;
  std::array<char, 4096> buffer;
  while (const size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) output.append(buffer.data(), n);
  // Waits for the command to end. The value is a wait status and not an exit code, so it has to be
  // unpacked with the macros below.
  const int status = pclose(pipe);
  code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return output;
}

TEST(SimTiming, GivesTheInstantsOfEveryPartInOrderAndLeavesTheResultAlone) {
  test_support::TempDir dir;
  // Ends inside an open quote: the caller appends the profile path and closes the quote, so a path
  // with spaces stays one argument.
  const std::string sim = std::string("'") + MC_BINARY + "' sim --scene 'Level 1' --seed 3 --profile '";
  int plainCode = -1, timedCode = -1;
  // The two runs use separate profiles so that both start from the same empty state. On a shared
  // one the second game would begin with the gold left by the first, and the outputs could differ.
  const std::string plain = Output(sim + (dir.path() / "a").string() + "' 2>/dev/null", plainCode);
  const std::string timed = Output(
      sim + (dir.path() / "b").string() + "' --timing 2>'" + (dir.path() / "err").string() + "'", timedCode);
  ASSERT_EQ(plainCode, 0);
  ASSERT_EQ(timedCode, 0);
  EXPECT_EQ(timed, plain);
  std::ifstream errFile(dir.path() / "err");
  // Other text may share the error stream, so only lines that start with {"timing" count, and the
  // last one is kept.
  std::string line, timingLine;
  while (std::getline(errFile, line))
    if (line.rfind("{\"timing\"", 0) == 0) timingLine = line;
  ASSERT_FALSE(timingLine.empty()) << "no timing line on standard error";
  const auto timing = nlohmann::json::parse(timingLine)["timing"];
  double last = 0;
  for (const char* key :
       {"first_constructor_at", "main_at", "begin_at", "loaded_at", "frames_end_at", "end_at", "exit_at"}) {
    ASSERT_TRUE(timing.contains(key)) << key;
    const double at = timing[key].get<double>();
    EXPECT_GT(at, 0) << key;
    // Neighbouring instants may be equal, since the clock need not advance between them, but none
    // may run backwards.
    EXPECT_GE(at, last) << key << " comes before the instant ahead of it";
    last = at;
  }
}

// The process ends without taking its world apart, but only after its store and outbox are closed: what
// it printed is what the profile holds, and both databases are checkpointed (no log files left).
TEST(SimTiming, AProcessThatEndsAtOnceLeavesItsProfileComplete) {
  test_support::TempDir dir;
  const std::filesystem::path profile = dir.path() / "p";
  int code = -1;
  const std::string out =
      Output(std::string("'") + MC_BINARY + "' sim --scene 'Level 1' --seed 3 --profile '" +
                 profile.string() + "' 2>/dev/null",
             code);
  ASSERT_EQ(code, 0);
  const auto result = nlohmann::json::parse(out);
  // Without a change in gold the last check would prove little, because a store that missed the
  // final write could still hold the right amount.
  ASSERT_NE(result["gold_after"], result["gold_before"]) << "the level changes the gold";
  // SQLite removes its -wal and -shm files when the last connection closes cleanly, so a leftover
  // points to a database that was still open at the end.
  for (const char* left : {"settings.db-wal", "settings.db-shm", "events.db-wal", "events.db-shm"})
    EXPECT_FALSE(std::filesystem::exists(profile / left)) << left;
  std::string error;
  auto store = engine::StoredSettings::OpenReadOnly(profile / "settings.db", &error);
  ASSERT_TRUE(store) << error;
  // The default of -1 makes a missing key fail here instead of passing as 0 gold.
  EXPECT_EQ(store->GetInt("Gold", -1), result["gold_after"].get<int>());
}

// The combination itself is bad usage, so x.rec need not exist: the message must be about --timing
// and not about the file.
TEST(SimTiming, GoesWithOneSceneOnly) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"sim", "--levels", "1", "--timing"},
           {"sim", "--replay", "x.rec", "--timing"},
           {"sim", "--scene", "Level 1", "--record", "x.rec", "--timing"}}) {
    std::ostringstream out, err;
    EXPECT_EQ(app::RunCli(args, out, err), 2) << args[1];
    EXPECT_NE(err.str().find("--timing goes with --scene NAME alone"), std::string::npos) << err.str();
  }
}

}  // namespace
