#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace app {

struct HubSimOptions {
  uint64_t seed = 1;
  int levels = 5;  // hub levels to finish (won) before the run ends
  std::filesystem::path profileDir;
  std::filesystem::path assetsDir;  // empty: AssetsDir()
  double maxGameSeconds = 600.0;
};

// True for `sim --scene Hub ...`, which the hub simulator plays.
bool IsHubSim(const std::vector<std::string>& args);

// Plays the hub headless through its screens with the pointer only: takes each level's steps, gives
// the second level up once, presses Next and Retry. Prints one JSON line per finished hub level and
// a summary line. Returns the exit code.
int RunHubSim(const HubSimOptions& options, std::ostream& out, std::ostream& err);

// `mergecrowd sim --scene Hub [--seed S] [--levels N] [--profile DIR]`.
int RunHubSimCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace app
