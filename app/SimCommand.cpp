#include "app/SimCommand.h"

#include <cmath>
#include <fstream>
#include <memory>
#include <ostream>

#include "app/Bot.h"
#include "app/Cli.h"
#include "app/MainLoop.h"
#include "app/Trace.h"
#include "engine/platform/Profile.h"
#include "engine/platform/ProfileLock.h"
#include "engine/platform/SettingsCommitSystem.h"
#include "engine/platform/StoredSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "game/GameTypes.h"
#include "game/combat/CharacterManager.h"
#include "game/core/GameController.h"
#include "game/core/TempSaveLoad.h"
#include "game/world/Castle.h"

namespace app {

namespace {

const char* const kSimUsage =
    "usage: mergecrowd sim --scene NAME [--seed S] [--bot NAME] [--trace FILE] [--profile DIR]\n"
    "\n"
    "Plays a level scene headless with a bot, as fast as the CPU allows (frames of 1/60 s, nothing is\n"
    "drawn), and prints one JSON object: scene, result (\"win\", \"lose\", or \"timeout\" after 600 s of\n"
    "game time), kills, gold_before, gold_after, grid_units, crowd_peak, units_left, game_seconds,\n"
    "frames. The profile's stored settings are played with and kept (gold, progress, the grid).\n"
    "  --scene NAME   the level scene to play (see the build list of project.json)\n"
    "  --seed S       seed of the random source (default 1): the same seed plays the same game\n"
    "  --bot NAME     who plays: default (merges equal tiers on the grid, starts the run, runs and\n"
    "                 steers to the waiting units) or straight (starts the run and holds the finger\n"
    "                 still)\n"
    "  --trace FILE   writes one JSON line per game event to FILE\n"
    "  --profile DIR  the player's profile folder (default: $XDG_DATA_HOME/mergecrowd or\n"
    "                 ~/.local/share/mergecrowd). The crowd runs only once the terms are accepted:\n"
    "                 `mergecrowd prefs --profile DIR set IsShowTerms 1 --int`\n"
    "Exit codes: 0 a finished run (any result), 2 bad usage or a scene that cannot be played, 1 anything\n"
    "else.\n";

bool Alive(const CharacterBase* unit) {
  return unit && unit->CharacterState() != CharacterState::Dead;
}

int CountAlive(const std::vector<engine::Ref<CharacterBase>>& list) {
  int n = 0;
  for (const auto& ref : list) n += Alive(ref.Get());
  return n;
}

// Reads the level's course after every frame: when the run starts, the crowd's size, the end.
class Referee {
 public:
  // True once the level is decided.
  bool AfterFrame(SimResult& r) {
    if (!GameController::IsInitiated()) return false;
    const GameState state = GameController::GameState();
    const CharacterManager* crowd = CharacterManager::IsInitiated() ? CharacterManager::Instance() : nullptr;
    if (!runStarted_ && state != GameState::Grid) {
      runStarted_ = true;
      r.gridUnits = crowd ? crowd->StartCount() : 0;
    }
    const int onTrack = OnTrack(crowd);
    r.crowdPeak = std::max(r.crowdPeak, onTrack);
    if (!runStarted_) {
      r.gridUnits = crowd ? crowd->StartCount() : 0;
      r.unitsLeft = r.gridUnits;
    } else {
      r.unitsLeft = onTrack;
    }
    if (GameController::WinCoin() > 0) {
      r.result = "win";
      return true;
    }
    const bool doorBroken = Castle::IsInitiated() && Castle::Instance()->wasDestroyed;
    if (state == GameState::End && !doorBroken) {
      r.result = "lose";
      return true;
    }
    return false;
  }

 private:
  static int OnTrack(const CharacterManager* crowd) {
    if (!crowd) return 0;
    return CountAlive(crowd->playersInGame) + CountAlive(crowd->playersMoveAnigilate);
  }

  bool runStarted_ = false;
};

bool ParseSeed(const std::string& s, uint64_t& v) {
  if (s.empty() || s.size() > 19) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  v = std::stoull(s);
  return true;
}

std::string BotList() {
  std::string list;
  for (const std::string& name : BotNames()) list += (list.empty() ? "" : ", ") + name;
  return list;
}

}  // namespace

nlohmann::ordered_json SimResult::ToJson() const {
  return {{"scene", scene},
          {"result", result},
          {"kills", kills},
          {"gold_before", goldBefore},
          {"gold_after", goldAfter},
          {"grid_units", gridUnits},
          {"crowd_peak", crowdPeak},
          {"units_left", unitsLeft},
          {"game_seconds", std::round(gameSeconds * 1000.0) / 1000.0},
          {"frames", frames}};
}

std::optional<SimResult> RunSim(const SimOptions& options, SimFailure* failure) {
  auto fail = [failure](int code, std::string message) -> std::optional<SimResult> {
    if (failure) *failure = {code, std::move(message)};
    return std::nullopt;
  };
  std::unique_ptr<Bot> bot = MakeBot(options.bot);
  if (!bot) return fail(2, "unknown bot '" + options.bot + "' (bots: " + BotList() + ")");
  if (options.scene.empty()) return fail(2, "no scene to play: name one with --scene");

  game::RegisterGameTypes();
  // declared before the world, so that the world is gone before its store
  std::unique_ptr<engine::ProfileLock> lock;
  std::unique_ptr<engine::StoredSettings> ownSettings;
  engine::StoredSettings* settings = options.settings;
  if (!settings) {
    std::string error;
    if (!(lock = engine::ProfileLock::Acquire(options.profileDir, &error))) return fail(1, error);
    ownSettings = engine::StoredSettings::Open(engine::SettingsFile(options.profileDir), &error);
    if (!ownSettings) return fail(1, error);
    settings = ownSettings.get();
  }

  SimResult result;
  result.scene = options.scene;
  result.result = "timeout";
  {
    engine::World world(
        engine::WorldConfig{options.assetsDir.empty() ? AssetsDir() : options.assetsDir, options.seed});
    world.SetSettings(settings);
    world.AddSystem<engine::SettingsCommitSystem>(*settings);
    engine::RenderSystem::Of(world).SetEnabled(false);
    if (!world.Scenes().LoadScene(options.scene) || !world.Scenes().GetSceneByName(options.scene))
      return fail(2, "scene '" + options.scene + "' could not be loaded (see the log above)");
    if (!GameController::IsInitiated())
      return fail(2, "scene '" + options.scene + "' is not a level: it has no GameController");

    std::unique_ptr<Trace> trace;
    if (options.trace) {
      trace = std::make_unique<Trace>(*options.trace);
      trace->Attach(world);
    }
    result.goldBefore = TempSaveLoad::Gold();
    Referee referee;
    LoopOptions loop;
    loop.maxGameSeconds = options.maxGameSeconds;
    loop.beforeFrame = [&bot](engine::World& w) {
      bot->BeforeFrame(w);
      return true;
    };
    loop.afterFrame = [&](engine::World&) {
      if (trace) trace->AfterFrame();
      return !referee.AfterFrame(result);
    };
    const LoopResult played = RunLoop(world, loop);
    result.frames = played.frames;
    result.gameSeconds = played.gameSeconds;
    result.kills = GameController::KillByLevel();
    result.goldAfter = TempSaveLoad::Gold();
  }
  if (!settings->Commit()) return fail(1, "the stored settings could not be written (see the log above)");
  return result;
}

int RunSimCommand(const std::vector<std::string>& argsIn, std::ostream& out, std::ostream& err) {
  std::vector<std::string> args = argsIn;
  if (WantsHelp(args)) {
    out << kSimUsage;
    return 0;
  }
  bool missing = false;
  const auto scene = TakeOption(args, "--scene", missing);
  const auto seed = TakeOption(args, "--seed", missing);
  const auto bot = TakeOption(args, "--bot", missing);
  const auto trace = TakeOption(args, "--trace", missing);
  const auto profile = TakeOption(args, "--profile", missing);
  if (missing || !args.empty()) {
    err << "sim: " << (missing ? "an option needs a value" : "unexpected argument '" + args[0] + "'") << "\n"
        << kSimUsage;
    return 2;
  }
  if (!scene) {
    err << "sim: name the level to play with --scene NAME\n" << kSimUsage;
    return 2;
  }
  SimOptions options;
  options.scene = *scene;
  if (seed && !ParseSeed(*seed, options.seed)) {
    err << "sim: --seed takes a whole number, not '" << *seed << "'\n";
    return 2;
  }
  if (bot) options.bot = *bot;
  options.profileDir = profile ? std::filesystem::path(*profile) : engine::DefaultProfileDir();
  std::ofstream traceFile;
  if (trace && engine::IsInsideProfile(options.profileDir, *trace)) {
    err << "sim: the trace file " << *trace << " lies in the profile folder " << options.profileDir.string()
        << "; write it somewhere else\n";
    return 2;
  }
  if (trace) {
    traceFile.open(*trace, std::ios::binary | std::ios::trunc);
    if (!traceFile) {
      err << "sim: cannot write the trace file " << *trace << "\n";
      return 1;
    }
    options.trace = &traceFile;
  }
  SimFailure failure{1, ""};
  const auto result = RunSim(options, &failure);
  if (!result) {
    err << "sim: " << failure.message << "\n";
    return failure.exitCode;
  }
  if (traceFile.is_open()) {
    traceFile.close();
    if (!traceFile) {
      err << "sim: the trace file " << *trace << " could not be written completely\n";
      return 1;
    }
  }
  out << result->ToJson().dump() << "\n";
  return 0;
}

}  // namespace app
