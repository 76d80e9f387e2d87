#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/services/SimulatedAdNetwork.h"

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
  // Who watches the simulated ads: watch to the end, skip (close early) or none (no ads at all). With
  // ads the bot takes the rewarded offers.
  engine::AdViewer ads = engine::AdViewer::None;
  // A campaign ends early once the profile has won this many levels (0: plays every level asked for).
  int untilWon = 0;
  // The played world is left as it is, not taken apart, when RunSim returns (for a process that ends
  // right after; everything the game wrote is committed and closed all the same).
  bool leaveWorld = false;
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
  // Where the wall time went (CLOCK_MONOTONIC instants, see StartupClock; not part of the JSON): the
  // play began (before the profile and the world), the scene was loaded, the last frame ended and
  // everything was put away (world gone, settings committed).
  struct Timing {
    double begin = 0, loaded = 0, framesEnd = 0, end = 0;
  } timing;

  nlohmann::ordered_json ToJson() const;
  // {"timing": {...}}: the instants of the start-up and of the play (`--timing`).
  nlohmann::ordered_json TimingJson() const;
};

struct CampaignLevel {
  SimResult result;
  int levelNumber = 0;
  int purchases = 0;    // units bought with gold in the level
  int upgrades = 0;     // weapon and income levels bought in the level
  int highestTier = 0;  // the highest tier the profile has reached, at the end of the level
  nlohmann::ordered_json ToJson() const;
};

struct CampaignResult {
  std::vector<CampaignLevel> levels;
  int wins = 0;
  int losses = 0;
  int timeouts = 0;
  int gold = 0;
  int levelsWon = 0;  // the profile's levels won at the end
  nlohmann::ordered_json SummaryJson() const;
};

struct SimFailure {
  int exitCode;  // 2: bad usage, unknown bot, a scene that cannot be played; 1: anything else
  std::string message;
};

// Plays a level scene headless with a bot at 1/60 s frames, as fast as the CPU allows, until the
// level is won or lost or maxGameSeconds have passed. Nothing is drawn.
std::optional<SimResult> RunSim(const SimOptions& options, SimFailure* failure);

// Plays `levels` levels in a row from the start-up scene (the first of the build list), in one world
// and one profile, through the screens: the bot continues on the win screen and tries again on the
// lose screen. options.scene is not used; maxGameSeconds is per level.
std::optional<CampaignResult> RunCampaign(const SimOptions& options, int levels, SimFailure* failure,
                                          std::ostream* perLevel = nullptr);

// `mergecrowd sim`: args are the words after "sim".
// wholeProcess (see RunCli): `sim --scene` ends the process once its result is written, the stored
// settings and the event outbox committed and closed, without taking the played world apart.
int RunSimCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                  bool wholeProcess = false);

}  // namespace app
