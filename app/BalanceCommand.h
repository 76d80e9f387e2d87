#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace app {

struct BalanceOptions {
  int levels = 30;    // levels to win in every campaign
  int runs = 20;      // campaigns per bot
  uint64_t seed = 1;  // campaign i plays with seed + i
  int jobs = 0;       // worker processes at once; 0: one per core
  std::vector<std::string> bots{"default"};
  std::filesystem::path executable;  // the mergecrowd program the campaigns run in; empty: this one
  std::filesystem::path assetsDir;   // empty: the game's assets
  std::ostream* progress = nullptr;  // a progress bar goes here when set
};

// One level of the table, over every campaign of one bot that reached it.
struct BalanceRow {
  std::string bot;
  int level = 0;
  std::string scene;
  int reached = 0;  // campaigns that played the level
  int won = 0;      // campaigns that won it
  double firstTryWinRate = 0;
  double triesToWin = 0;   // mean tries of the campaigns that won it
  double goldBefore = 0;   // mean gold at the first try
  double goldAfter = 0;    // mean gold after the last try
  double unitsBought = 0;  // mean units bought over its tries
  double upgrades = 0;     // mean weapon and income levels bought over its tries
  double highestTier = 0;  // mean highest tier reached after it
  double runSeconds = 0;   // mean game seconds of one try
  double crowdPeak = 0;    // mean of the largest crowd of its tries
};

struct BalanceTable {
  BalanceOptions options;
  std::vector<BalanceRow> rows;  // by bot, then level
  // per bot: campaigns that won every level
  std::vector<std::pair<std::string, int>> completed;

  std::string Csv() const;
  nlohmann::ordered_json Json() const;
};

// The columns of the CSV table, in order.
const std::vector<std::string>& BalanceColumns();

// Plays options.runs campaigns of options.levels won levels per bot, each in its own `mergecrowd sim
// --levels` process on a fresh profile, options.jobs at a time. The table does not depend on the
// number of workers. Null with the reason in *error when a campaign could not be played. A SIGTERM or
// SIGINT while the campaigns run is passed on to them; no new one starts, every one is waited for, and
// the result is null with the signal in *stopSignal.
std::optional<BalanceTable> RunBalance(const BalanceOptions& options, std::string* error,
                                       int* stopSignal = nullptr);

// `mergecrowd balance`: args are the words after "balance".
int RunBalanceCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace app
