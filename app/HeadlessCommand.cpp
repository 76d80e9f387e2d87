/*
 * Opens a scene without a window, steps it through RunLoop for a span of game time and prints one
 * JSON summary. Options are checked before anything is opened; then come the profile, the world,
 * the services and the scene. The settings stored in the profile are shared by the world, the
 * services and the commit system. A malformed number or a scene that cannot be loaded returns 2, a
 * profile that cannot be opened returns 1.
 */
#include <nlohmann/json.hpp>
#include <ostream>

#include "app/Cli.h"
#include "app/MainLoop.h"
#include "app/Options.h"
#include "app/ServicesSetup.h"
#include "engine/platform/OwnedProfile.h"
#include "engine/platform/Profile.h"
#include "engine/platform/SettingsCommitSystem.h"
#include "engine/platform/StoredSettings.h"
#include "engine/scene/Project.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "game/GameTypes.h"

namespace app {

namespace {
const char* const kRunUsage =
    "usage: mergecrowd run [--scene NAME] [--seconds S] [--realtime] [--seed N] [--profile DIR]\n"
    "\n"
    "Runs a scene headless with the game's main loop and prints one JSON object with the scene, the\n"
    "frames, the game seconds and the wall seconds.\n"
    "  --scene NAME   scene to open (default: the first scene of the build list)\n"
    "  --seconds S    game seconds to run (default 10)\n"
    "  --realtime     hold 60 frames per second in real time (default: as fast as possible, 1/60 s frames)\n"
    "  --seed N       seed of the random source (default 1)\n"
    "  --profile DIR  the player's profile folder (default: $XDG_DATA_HOME/mergecrowd or\n"
    "                 ~/.local/share/mergecrowd)\n";

}  // namespace

int RunHeadlessCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string error;
  const auto parsed = ParseOptions(
      args, {{"--scene"}, {"--seconds"}, {"--seed"}, {"--profile"}, {"--realtime", false}}, error);
  if (parsed && parsed->help) {
    out << kRunUsage;
    return 0;
  }
  // Stray words fill error here, so the one exit below serves both a failed parse and an
  // unexpected argument.
  if (parsed && !parsed->words.empty()) error = "unexpected argument '" + parsed->words.front() + "'";
  if (!parsed || !parsed->words.empty()) {
    err << "run: " << error << "\n" << kRunUsage;
    return 2;
  }
  const auto scene = parsed->Value("--scene");
  const auto seconds = parsed->Value("--seconds");
  const auto seed = parsed->Value("--seed");
  const auto profile = parsed->Value("--profile");
  if (profile && profile->empty()) return BadProfile(err, "run");
  const bool realTime = parsed->Flag("--realtime");
  double secondsValue = 10;
  uint64_t seedValue = 1;
  // Zero must be refused: RunLoop reads a maxGameSeconds of 0 or less as no limit, so such a run
  // would not end by itself.
  if (seconds && (!ParseNumber(*seconds, secondsValue) || secondsValue <= 0)) {
    err << "run: --seconds takes a positive number, not '" << *seconds << "'\n";
    return 2;
  }
  if (seed && !ParseWholeNumber(*seed, seedValue)) {
    err << "run: --seed takes a whole number from 0 to 18446744073709551615, not '" << *seed << "'\n";
    return 2;
  }

  game::RegisterGameTypes();
  const std::filesystem::path profileDir =
      profile ? std::filesystem::path(*profile) : engine::DefaultProfileDir();
  // Locals are destroyed in reverse order, so the world goes first, then the services, then the
  // profile that owns the settings both were handed.
  engine::OwnedProfile owned;
  if (!owned.Open(profileDir, &error)) {
    err << "run: " << error << "\n";
    return 1;
  }
  engine::StoredSettings* settings = owned.settings.get();
  std::unique_ptr<engine::Services> services;  // outlives the world
  engine::World world(engine::WorldConfig{AssetsDir(), seedValue});
  world.SetSettings(settings);
  services = StartServices(world, *settings, profileDir, engine::AdViewer::Watch, false);
  world.AddSystem<engine::SettingsCommitSystem>(*settings);

  const auto& build = world.GetProject().BuildList();
  // A named scene wins over the build list. An empty list gives an empty name, and --scene with an
  // empty value ends in the same refusal.
  const std::string sceneName = scene ? *scene : (build.empty() ? "" : build.front());
  if (sceneName.empty()) {
    err << "run: the build list of project.json is empty; name a scene with --scene\n";
    return 2;
  }
  // Besides a successful load, the scene must be found under its name before the loop may start.
  if (!world.Scenes().LoadScene(sceneName) || !world.Scenes().GetSceneByName(sceneName)) {
    err << "run: scene '" << sceneName << "' could not be loaded (see the log above)\n";
    return 2;
  }
  LoopOptions options;
  options.realTime = realTime;
  options.maxGameSeconds = secondsValue;
  const LoopResult r = RunLoop(world, options);
  settings->Commit();
  // objects counts the root objects at the end of the run, not their children. game_seconds can
  // pass --seconds by part of a frame, as the limit is tested between frames.
  nlohmann::json summary{{"scene", sceneName},
                         {"frames", r.frames},
                         {"game_seconds", r.gameSeconds},
                         {"wall_seconds", r.wallSeconds},
                         {"objects", world.Roots().size()}};
  out << summary.dump() << "\n";
  return 0;
}

}  // namespace app
