#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {
class StoredSettings;
}

namespace app {

struct SimOptions {
  std::string scene;
  uint64_t seed = 1;
  std::string bot = "default";
  // The stored settings to play with; when null, the store of profileDir is opened (and committed at
  // the end).
  engine::StoredSettings* settings = nullptr;
  std::filesystem::path profileDir;
  // Empty: the game's assets folder (AssetsDir()).
  std::filesystem::path assetsDir;
  // One JSON line per game event goes here when set.
  std::ostream* trace = nullptr;
  // Game seconds after which the level counts as a timeout.
  double maxGameSeconds = 600.0;
};

struct SimResult {
  std::string scene;
  std::string result;  // "win", "lose" or "timeout"
  int kills = 0;
  int goldBefore = 0;
  int goldAfter = 0;
  int gridUnits = 0;  // units on the grid when the run started
  int crowdPeak = 0;  // most player units on the track at once
  int unitsLeft = 0;  // player units alive at the end (not counting units still waiting on the track)
  double gameSeconds = 0.0;
  long long frames = 0;

  nlohmann::ordered_json ToJson() const;
};

struct SimFailure {
  int exitCode;  // 2: bad usage, unknown bot, a scene that cannot be played; 1: anything else
  std::string message;
};

// Plays a level scene headless with a bot at 1/60 s frames, as fast as the CPU allows, until the
// level is won or lost or maxGameSeconds have passed. Nothing is drawn.
std::optional<SimResult> RunSim(const SimOptions& options, SimFailure* failure);

// `mergecrowd sim`: args are the words after "sim".
int RunSimCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace app
