// The balance report: campaigns in worker processes, folded into one table per level.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/BalanceCommand.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

namespace {

// Two levels, two runs and a fixed seed keep the campaigns short and repeatable. Only the number
// of workers varies, so two reports differ by nothing else.
app::BalanceOptions Options(int jobs) {
  app::BalanceOptions o;
  o.levels = 2;
  o.runs = 2;
  o.seed = 5;
  o.jobs = jobs;
  o.executable = MC_BINARY;
  o.assetsDir = MC_TEST_ASSETS_DIR;
  return o;
}

TEST(BalanceCommandTest, TheTableHasItsColumnsAndDoesNotDependOnTheWorkers) {
  std::string error;
  const auto one = app::RunBalance(Options(1), &error);
  ASSERT_TRUE(one.has_value()) << error;
  const auto many = app::RunBalance(Options(4), &error);
  ASSERT_TRUE(many.has_value()) << error;
  // Comparing the written text makes row order and number formatting count as well as the values.
  EXPECT_EQ(one->Csv(), many->Csv());
  EXPECT_EQ(one->Json(), many->Json());

  std::istringstream csv(one->Csv());
  std::string header;
  std::getline(csv, header);
  EXPECT_EQ(header,
            "bot,level,scene,reached,won,first_try_win_rate,tries_to_win,gold_before,gold_after,units_bought,"
            "upgrades,highest_tier,run_seconds,crowd_peak");
  // The header has been read already, so only data lines are counted: two levels for the single
  // bot that ran.
  int lines = 0;
  for (std::string line; std::getline(csv, line);) ++lines;
  EXPECT_EQ(lines, 2);

  ASSERT_EQ(one->rows.size(), 2u);
  const app::BalanceRow& first = one->rows[0];
  EXPECT_EQ(first.level, 1);
  EXPECT_EQ(first.scene, "Level 1");
  // Both of the two runs reach level 1 and win it, hence 2 and 2, and a first-try rate of 1.0.
  EXPECT_EQ(first.reached, 2);
  EXPECT_EQ(first.won, 2);
  EXPECT_DOUBLE_EQ(first.firstTryWinRate, 1.0) << "the first level is won at once";
  EXPECT_DOUBLE_EQ(first.goldBefore, 200) << "a fresh profile's gold";
  EXPECT_GT(first.goldAfter, first.goldBefore);
  EXPECT_GT(first.runSeconds, 0);
  EXPECT_GT(first.crowdPeak, 0);
  const app::BalanceRow& second = one->rows[1];
  EXPECT_DOUBLE_EQ(second.goldBefore, first.goldAfter) << "the gold carries over to the next level";
  EXPECT_GE(second.triesToWin, 1.0);
  // One entry for the one bot. Its count equals the wins of level 2, the last level here, so
  // winning that level is what completes a campaign.
  ASSERT_EQ(one->completed.size(), 1u);
  EXPECT_EQ(one->completed[0].second, second.won);
}

// The processes whose parent is `parent`, from /proc/<pid>/stat ("pid (name) state ppid ...").
std::vector<pid_t> ChildrenOf(pid_t parent) {
  std::vector<pid_t> children;
  std::error_code ec;
  // With the error code passed in, a /proc that can't be opened gives an empty loop instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    // Process folders have all-digit names; the check also guarantees that stol below finds a
    // number.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    // A process may end between the listing and this open. The text is then empty, has no
    // parenthesis and is skipped.
    std::ifstream in(entry.path() / "stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The name may itself hold spaces or parentheses, so the fields are taken after the last one:
    // "7 (a) b) S 3" leaves " S 3", which reads as state S and parent 3.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 1));
    char state = 0;
    long ppid = 0;
    if (rest >> state >> ppid && ppid == parent) children.push_back(static_cast<pid_t>(std::stol(name)));
  }
  return children;
}

// SIGTERM or SIGINT to `balance` stops the campaigns it runs, waits for them and exits 128 + the signal,
// writing no table.
TEST(BalanceCommandTest, AStopSignalEndsEveryCampaign) {
  for (const int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig);
    test_support::TempDir dir;
    const std::string out = (dir.path() / "report").string();
    const std::string binary = MC_BINARY;
    // Six runs for two workers leave work waiting when the signal comes, so balance must also
    // refrain from starting more.
    std::vector<std::string> args{binary,   "balance", "--levels",   "32",    "--runs", "6",
                                  "--jobs", "2",       "--no-plots", "--out", out};
    // posix_spawn takes a null-terminated array of mutable pointers. They point into the strings
    // of args, which must not change or move before the spawn.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The child receives these two variables and nothing else of the test's environment; HOME
    // points into the temporary folder.
    std::vector<std::string> env{std::string("MERGECROWD_ASSETS=") + MC_TEST_ASSETS_DIR,
                                 "HOME=" + dir.path().string()};
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t balance = 0;
    ASSERT_EQ(posix_spawn(&balance, binary.c_str(), &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);

    // both workers have a campaign running (a 32-level campaign lasts far longer than this wait)
    std::vector<pid_t> campaigns;
    // Looks every 10 ms and stops as soon as two children are seen; 6000 tries give up after
    // roughly a minute.
    for (int i = 0; i < 6000 && campaigns.size() < 2; ++i) {
      usleep(10000);
      campaigns = ChildrenOf(balance);
    }
    ASSERT_EQ(campaigns.size(), 2u);
    ASSERT_EQ(kill(balance, sig), 0);
    int status = 0;
    ASSERT_EQ(waitpid(balance, &status, 0), balance);
    // The exit code has a meaning only after a normal exit, so this must hold before it is read.
    ASSERT_TRUE(WIFEXITED(status)) << "balance ended by the signal itself instead of stopping";
    // SIGTERM is 15 and SIGINT is 2, so the codes expected are 143 and 130.
    EXPECT_EQ(WEXITSTATUS(status), 128 + sig);
    // Signal 0 delivers nothing and only asks whether the process exists. ESRCH means there is
    // none, not even one that has ended but was not yet waited for.
    for (const pid_t campaign : campaigns)
      EXPECT_TRUE(kill(campaign, 0) != 0 && errno == ESRCH) << "campaign " << campaign << " outlived balance";
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(out) / "balance.csv"));
  }
}

TEST(BalanceCommandTest, BadOptionsExitTwo) {
  // In turn: a zero count, a word for a number, a negative count, an unknown bot, an unknown
  // option and a bot named twice. The last is otherwise well formed, so the repeated "default" is
  // what gets refused.
  const std::vector<std::vector<std::string>> cases{
      {"--levels", "0"}, {"--runs", "x"},
      {"--jobs", "-1"},  {"--bots", "nobody", "--no-plots"},
      {"--what"},        {"--bots", "default,nobuy,default", "--levels", "1", "--runs", "1", "--no-plots"}};
  for (const auto& args : cases) {
    std::ostringstream out, err;
    EXPECT_EQ(app::RunBalanceCommand(args, out, err), 2) << args[0];
    EXPECT_FALSE(err.str().empty());
  }
}

}  // namespace
