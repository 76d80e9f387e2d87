// The balance report: campaigns in worker processes, folded into one table per level.
#include <gtest/gtest.h>

#include <sstream>

#include "app/BalanceCommand.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

namespace {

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
  EXPECT_EQ(one->Csv(), many->Csv());
  EXPECT_EQ(one->Json(), many->Json());

  std::istringstream csv(one->Csv());
  std::string header;
  std::getline(csv, header);
  EXPECT_EQ(header,
            "bot,level,scene,reached,won,first_try_win_rate,tries_to_win,gold_before,gold_after,units_bought,"
            "upgrades,highest_tier,run_seconds,crowd_peak");
  int lines = 0;
  for (std::string line; std::getline(csv, line);) ++lines;
  EXPECT_EQ(lines, 2);

  ASSERT_EQ(one->rows.size(), 2u);
  const app::BalanceRow& first = one->rows[0];
  EXPECT_EQ(first.level, 1);
  EXPECT_EQ(first.scene, "Level 1");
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
  ASSERT_EQ(one->completed.size(), 1u);
  EXPECT_EQ(one->completed[0].second, second.won);
}

TEST(BalanceCommandTest, BadOptionsExitTwo) {
  const std::vector<std::vector<std::string>> cases{
      {"--levels", "0"}, {"--runs", "x"}, {"--jobs", "-1"}, {"--bots", "nobody", "--no-plots"}, {"--what"}};
  for (const auto& args : cases) {
    std::ostringstream out, err;
    EXPECT_EQ(app::RunBalanceCommand(args, out, err), 2) << args[0];
    EXPECT_FALSE(err.str().empty());
  }
}

}  // namespace
