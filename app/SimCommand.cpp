/*
 * Plays the game headless with a bot and turns what happened into JSON lines and an exit code.
 * RunSimCommand checks the arguments and hands over to a hub simulation, a replay, a campaign, a
 * recording or a single level. RunSim and RunCampaign share a shape: a world runs in an inner
 * block, where the bot acts before each frame and a Referee judges after it, and only after that
 * block are the settings committed and the databases closed. Failures come back as an exit code
 * and a message in SimFailure.
 */
#include "app/SimCommand.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <ostream>
#include <thread>

#include "app/Bot.h"
#include "app/Cli.h"
#include "app/HubBot.h"
#include "app/MainLoop.h"
#include "app/Options.h"
#include "app/Referee.h"
#include "app/Replay.h"
#include "app/ServicesSetup.h"
#include "app/StartupClock.h"
#include "app/Trace.h"
#include "engine/platform/OwnedProfile.h"
#include "engine/platform/Profile.h"
#include "engine/platform/ProfileLock.h"
#include "engine/platform/SettingsCommitSystem.h"
#include "engine/platform/StoredSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/JsonPrefetch.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "game/GameTypes.h"
#include "game/combat/CharacterManager.h"
#include "game/core/Economy.h"
#include "game/core/TempSaveLoad.h"
#include "game/flow/GameController.h"
#include "game/grid/GridManager.h"
#include "game/levels/SceneCustomManager.h"
#include "game/slingshot/RopeShootSystem.h"
#include "game/world/Castle.h"

namespace app {

namespace {

// Printed to out for --help, and to err after mistakes in how the options are combined.
const char* const kSimUsage =
    "usage: mergecrowd sim (--scene NAME | --levels N) [--seed S] [--bot NAME] [--ads watch|skip|none] "
    "[--trace FILE] [--profile DIR]\n"
    "       mergecrowd sim --scene NAME --record FILE [...]   |   mergecrowd sim --replay FILE\n"
    "\n"
    "Plays a level scene headless with a bot, as fast as the CPU allows (frames of 1/60 s, nothing is\n"
    "drawn), and prints one JSON object: scene, result (\"win\", \"lose\", or \"timeout\" after 600 s of\n"
    "game time), kills, gold_before, gold_after, grid_units, crowd_peak, units_left, game_seconds,\n"
    "frames. The profile's stored settings are played with and kept (gold, progress, the grid).\n"
    "  --scene NAME   the level scene to play (see the build list of project.json)\n"
    "  --levels N     plays N levels in a row from the start-up scene, through the screens (the bot\n"
    "                 accepts the terms, shops, continues after a win and tries again after a loss);\n"
    "                 prints one JSON object per level (with level_number, purchases, upgrades) and a\n"
    "                 last summary line\n"
    "  --until-won W  with --levels: stops once the profile has won W levels\n"
    "  --seed S       seed of the random source (default 1): the same seed plays the same game\n"
    "  --bot NAME     who plays: default (merges equal tiers on the grid, starts the run, runs and\n"
    "                 steers to the waiting units; in a slingshot level pulls the stick and aims at\n"
    "                 the nearest enemy), nobuy (the same without buying in the shop), straight\n"
    "                 (starts the run and holds the finger still) or idle (never touches the screen)\n"
    "  --ads WHO      the simulated ads: watch (to the end), skip (closed as soon as they can be) or\n"
    "                 none (no ads, the default); with ads the bot takes the rewarded offers\n"
    "  --trace FILE   writes one JSON line per game event to FILE\n"
    "  --profile DIR  the player's profile folder (default: $XDG_DATA_HOME/mergecrowd or\n"
    "                 ~/.local/share/mergecrowd)\n"
    "  --record FILE  with --scene: also records the game into FILE (input, seed, profile state)\n"
    "  --replay FILE  plays a recorded game headless on a copy of its profile state and prints the\n"
    "                 result of every level it decided; exits 1 when the replay differs from the recording\n"
    "  --timing       with --scene: also writes one JSON object to standard error with the instants\n"
    "                 (CLOCK_MONOTONIC seconds) of start-up, loading, frames and end\n"
    "Exit codes: 0 a finished run (any result), 2 bad usage or a scene that cannot be played, 1 anything\n"
    "else.\n";

// A level scene has the game controller, the crowd manager, the merge grid and the castle; a
// slingshot level has the game controller and the slingshot.
bool IsLevel() {
  // Answers from the singletons that exist now, so it is asked only after a scene has loaded or a
  // game controller has appeared.
  if (!GameController::IsInitiated()) return false;
  if (Pelmora::Slingshot::RopeShootSystem::IsInitiated()) return true;
  return CharacterManager::IsInitiated() && GridManager::IsInitiated() && Castle::IsInitiated();
}

// Both upgrade levels (wide: a damaged profile may hold any int in each).
long long Upgrades() {
  // The cast widens the first operand before the addition: 2147483647 + 1 gives 2147483648 instead
  // of overflowing an int.
  return static_cast<long long>(TempSaveLoad::LevelUpgradeWeapon()) + TempSaveLoad::LevelUpgradeGold();
}

// With the whole process to itself, a command that has written its output and committed and closed the
// stored settings and the event outbox ends the process at once: what is left is a played world and
// the libraries' own teardown, which nobody would see. Otherwise (in-process callers, tests) it returns.
int EndProcess(bool wholeProcess, int code, std::ostream& out, std::ostream& err) {
  if (!wholeProcess) return code;
  // std::_Exit runs no destructors and no exit handlers, so whatever is still buffered has to be
  // flushed by hand first.
  out.flush();
  err.flush();
  std::fflush(nullptr);
  // A run that succeeded but could not write its output ends with 1 instead of 0; a code that is
  // already nonzero is kept, so 2 stays 2.
  std::_Exit(code == 0 && !out ? 1 : code);
}

// Closing a database checkpoints it with its syncs: the event outbox closes on a thread of its own while
// the stored settings close here, so the two wait for the disk together. The profile stays locked until
// both are closed.
void CloseTogether(std::unique_ptr<engine::Services>& services, engine::OwnedProfile& profile) {
  // With a store passed in by the caller, or without services, there is nothing to close side by
  // side; the owners' destructors do what is left.
  if (!services || !profile.settings) return;
  // The thread works on the caller's pointer by reference, so the join below must come before this
  // function returns.
  std::thread outbox([&services] { services.reset(); });
  profile.settings.reset();
  outbox.join();
}

std::string BotList() {
  std::string list;
  for (const std::string& name : BotNames()) list += (list.empty() ? "" : ", ") + name;
  return list;
}

}  // namespace

// The ordered type keeps the keys in the order written here. Game time is rounded to milliseconds:
// 100 frames of 1/60 s, 1.66667, print as 1.667.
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

// exit_at is read while the object is built, so this belongs at the very end of a run; the begin,
// loaded, frames-end and end instants were stored by RunSim.
nlohmann::ordered_json SimResult::TimingJson() const {
  return {{"timing",
           {{"first_constructor_at", StartupClock::FirstConstructorAt()},
            {"main_at", StartupClock::MainAt()},
            {"begin_at", timing.begin},
            {"loaded_at", timing.loaded},
            {"frames_end_at", timing.framesEnd},
            {"end_at", timing.end},
            {"exit_at", StartupClock::Now()}}}};
}

// Plays one level. Registering the types, parsing the scene's files and opening the databases
// overlap on several threads, and the hook before the first wake is where the stores must be
// ready. Gives nothing back on failure, with code 2 for a bad bot or scene and 1 for trouble with
// the profile or the final commit; a timeout is an ordinary result.
std::optional<SimResult> RunSim(const SimOptions& options, SimFailure* failure) {
  const double begin = StartupClock::Now();
  // Lets each error path fill the failure and return in one statement; failure may be null when
  // the caller does not want the reason.
  auto fail = [failure](int code, std::string message) -> std::optional<SimResult> {
    if (failure) *failure = {code, std::move(message)};
    return std::nullopt;
  };
  // The bot and the scene name are checked before a thread starts or the profile is locked, so a
  // usage mistake leaves the profile alone.
  std::unique_ptr<Bot> bot = MakeBot(options.bot);
  if (!bot) return fail(2, "unknown bot '" + options.bot + "' (bots: " + BotList() + ")");
  if (options.scene.empty()) return fail(2, "no scene to play: name one with --scene");

  const std::filesystem::path assetsDir = options.assetsDir.empty() ? AssetsDir() : options.assetsDir;
  // the types are registered on a thread of their own (started first: the loading waits for them)
  std::jthread types([] { game::RegisterGameTypes(); });
  // while the scene's files are parsed on other threads, and the profile and the services are set up
  engine::JsonPrefetch prefetch(assetsDir, options.scene, {{EconomyTable::kFolder, Economy::kTableName}});
  // declared before the world, so that the world is gone before its store
  engine::OwnedProfile profile;
  std::unique_ptr<engine::EventOutbox> outbox;  // closes before the profile's lock is let go
  // A store given by the caller is played with directly, without locking a profile. Otherwise this
  // stays null until the wake hook points it at the opened profile.
  engine::StoredSettings* settings = options.settings;
  // once the profile is locked, its two databases open on threads while the scene's objects are built;
  // the objects wake once the stores and the services are there
  std::string profileError;
  // Starts true because the opening thread never runs with a caller's store. The thread writes
  // this and profileError, so both are read only after it was joined.
  bool profileOpened = true;
  // Declared after the variables its thread writes to: on an early return its destructor joins the
  // thread before they are destroyed.
  std::jthread opening;
  if (!settings) {
    // Locking happens on this thread, so a profile that cannot be locked ends the run before
    // either database is opened.
    if (!profile.Lock(options.profileDir, &profileError)) return fail(1, profileError);
    opening = std::jthread([&] {
      const auto openOutbox = [&] {
        outbox = engine::EventOutbox::Open(engine::EventOutbox::FileIn(options.profileDir));
      };
      profileOpened = profile.OpenSettings(options.profileDir, &profileError, openOutbox);
    });
  }
  types.join();

  std::unique_ptr<engine::Services> services;  // outlives the world
  SimResult result;
  result.timing.begin = begin;
  result.scene = options.scene;
  // Stands as the result when the loop reaches maxGameSeconds before the Referee decides.
  result.result = "timeout";
  {
    // Held by pointer so that leaveWorld can let go of it without running its destructor.
    auto owned = std::make_unique<engine::World>(engine::WorldConfig{assetsDir, options.seed});
    engine::World& world = *owned;
    engine::RenderSystem::Of(world).SetEnabled(false);
    // Has to come before LoadScene, which is to find the files already parsed.
    prefetch.ServeTo(world.GetAssets());
    // The order inside matters: the join makes the opened store visible, the world gets the store
    // before the services start, and the commit system is added after the services' own systems.
    // False reports a profile that did not open.
    world.Scenes().BeforeNextWake([&] {
      if (opening.joinable()) opening.join();
      if (!profileOpened) return false;
      if (!settings) settings = profile.settings.get();
      world.SetSettings(settings);
      // A null result was already logged and does not stop the run: the level is then played
      // without services.
      services = StartServices(world, *settings, options.profileDir, options.ads, false, std::move(outbox));
      world.AddSystem<engine::SettingsCommitSystem>(*settings);
      return true;
    });
    const bool loaded = world.Scenes().LoadScene(options.scene);
    // A load that ended before reaching the hook leaves the thread running, so it is joined here
    // before profileOpened is read.
    if (opening.joinable()) opening.join();
    // Asked before the scene is checked, because a profile that failed to open can make the load
    // fail too; the caller then gets code 1 and the real reason instead of a complaint about the
    // scene.
    if (!profileOpened) return fail(1, profileError);
    if (!loaded || !world.Scenes().GetSceneByName(options.scene))
      return fail(2, "scene '" + options.scene + "' could not be loaded (see the log above)");
    if (!IsLevel())
      return fail(2, "scene '" + options.scene + "' is not a level: it has no crowd manager, grid or castle");

    std::unique_ptr<Trace> trace;
    if (options.trace) {
      trace = std::make_unique<Trace>(*options.trace);
      trace->Attach(world);
    }
    // Taken after loading and before the first frame, so gold earned during play shows up as the
    // difference to gold_after.
    result.goldBefore = TempSaveLoad::Gold();
    result.timing.loaded = StartupClock::Now();
    Referee referee;
    LoopOptions loop;
    loop.maxGameSeconds = options.maxGameSeconds;
    loop.beforeFrame = [&bot](engine::World& w) {
      bot->BeforeFrame(w);
      return true;
    };
    // The trace comes first so that the deciding frame is traced as well; returning false on a
    // verdict ends the loop.
    loop.afterFrame = [&](engine::World&) {
      if (trace) trace->AfterFrame();
      return !referee.AfterFrame(result);
    };
    const LoopResult played = RunLoop(world, loop);
    result.timing.framesEnd = StartupClock::Now();
    result.frames = played.frames;
    result.gameSeconds = played.gameSeconds;
    // Kills and gold are read while the world still stands, since it may be gone after this block.
    result.kills = GameController::KillByLevel();
    result.goldAfter = TempSaveLoad::Gold();
    // The trace is attached to the world, so it is dropped before the world is destroyed or let
    // go.
    trace.reset();
    if (options.leaveWorld) (void)owned.release();  // the process ends next: its memory goes with it
  }
  // A failed commit turns a played level into a failure: the result is not returned, as the
  // profile does not hold what it describes.
  if (!settings->Commit()) return fail(1, "the stored settings could not be written (see the log above)");
  // Covers the commit but not the closing of the databases that follows.
  result.timing.end = StartupClock::Now();
  CloseTogether(services, profile);
  return result;
}

// Appends to the single-level object, so the line starts with the same keys in the same order as
// that of a --scene run.
nlohmann::ordered_json CampaignLevel::ToJson() const {
  nlohmann::ordered_json j = result.ToJson();
  j["level_number"] = levelNumber;
  j["purchases"] = purchases;
  j["upgrades"] = upgrades;
  j["highest_tier"] = highestTier;
  return j;
}

// The "summary" key sets this line apart from the level lines. Wins, losses and timeouts add up to
// levels, while gold and levels_won are the profile's state at the end, not sums over this
// campaign.
nlohmann::ordered_json CampaignResult::SummaryJson() const {
  return {{"summary", true},        {"levels", levels.size()}, {"wins", wins},
          {"losses", losses},       {"timeouts", timeouts},    {"gold", gold},
          {"levels_won", levelsWon}};
}

// Plays on from the start-up scene and lets the bot find its way through the screens; levels are
// noticed from outside, by a new game controller appearing. Each level is written to perLevel as
// it is decided, so lines already written remain even when the campaign fails later and returns
// nothing.
std::optional<CampaignResult> RunCampaign(const SimOptions& options, int levels, SimFailure* failure,
                                          std::ostream* perLevel) {
  auto fail = [failure](int code, std::string message) -> std::optional<CampaignResult> {
    if (failure) *failure = {code, std::move(message)};
    return std::nullopt;
  };
  std::unique_ptr<Bot> bot = MakeBot(options.bot);
  if (!bot) return fail(2, "unknown bot '" + options.bot + "' (bots: " + BotList() + ")");
  if (levels < 1) return fail(2, "--levels takes a number of levels of 1 or more");
  game::RegisterGameTypes();
  engine::OwnedProfile profile;  // outlives the world
  engine::StoredSettings* settings = options.settings;
  if (!settings) {
    std::string error;
    if (!profile.Open(options.profileDir, &error)) return fail(1, error);
    settings = profile.settings.get();
  }
  CampaignResult campaign;
  std::unique_ptr<engine::Services> services;  // outlives the world
  {
    engine::World world(
        engine::WorldConfig{options.assetsDir.empty() ? AssetsDir() : options.assetsDir, options.seed});
    // Unlike in RunSim, the store and the services are in place before any scene is loaded, so no
    // wake hook is needed.
    world.SetSettings(settings);
    services = StartServices(world, *settings, options.profileDir, options.ads);
    world.AddSystem<engine::SettingsCommitSystem>(*settings);
    engine::RenderSystem::Of(world).SetEnabled(false);
    // a level that cannot be opened ends the campaign: nothing else would ever start a level
    std::string error;
    // Only the first failure is kept. The callback just records it; afterFrame ends the loop when
    // it sees the text. The subscription is held in a local so that it lasts as long as the loop.
    engine::Subscription loadFailed =
        world.Scenes().sceneLoadFailed.Subscribe([&error](const std::string& name) {
          if (error.empty()) error = "scene '" + name + "' could not be loaded (see the log above)";
        });
    if (world.Scenes().SceneCountInBuildSettings() == 0 || !world.Scenes().LoadScene(0))
      return fail(2, "the start-up scene (the first of the build list) could not be loaded");
    if (!error.empty()) return fail(2, error);
    std::unique_ptr<Trace> trace;
    if (options.trace) {
      trace = std::make_unique<Trace>(*options.trace);
      trace->Attach(world);
    }
    // the level being played: a new game controller starts a new one
    engine::Ref<GameController> level;
    // The level under way or the last one decided; empty until the first game controller appears.
    std::optional<CampaignLevel> current;
    std::optional<Referee> referee;
    bool decided = false;
    // The profile's counters run on across levels, so a level's share is a difference: 40
    // purchases at its start and 43 at its end give 3.
    long long buyBefore = 0, upgradesBefore = 0;
    long long framesAtStart = 0;
    double secondsAtStart = 0;
    long long frames = 0;
    double seconds = 0;
    // game time since the last level ended (or the start): a campaign whose next level never starts
    // (an empty level list, a list entry that is no level) ends instead of running for ever
    double waitingSince = 0;
    // after the last level the game goes on for a moment, so that its level-end record is sent
    constexpr int kTailFrames = 60;
    // -1 while levels are still to be played; from 0 up, the frames left before the loop ends.
    int tail = -1;
    // Closes the current level: fills in what is measured against its start, counts it and prints
    // it. It needs current to be set and must run once per level, or the level would be counted
    // twice.
    auto finish = [&] {
      current->purchases = static_cast<int>(TempSaveLoad::BuyCount() - buyBefore);
      current->upgrades = static_cast<int>(Upgrades() - upgradesBefore);
      current->highestTier = TempSaveLoad::LastTier();
      current->result.frames = frames - framesAtStart;
      current->result.gameSeconds = seconds - secondsAtStart;
      current->result.kills = GameController::KillByLevel();
      current->result.goldAfter = TempSaveLoad::Gold();
      // Whatever is neither "win" nor "lose" counts as a timeout, so each finished level raises
      // exactly one of the three counters.
      const std::string& r = current->result.result;
      (r == "win" ? campaign.wins : r == "lose" ? campaign.losses : campaign.timeouts) += 1;
      // Flushed per level, so that a reader can follow a long campaign while it runs.
      if (perLevel) *perLevel << current->ToJson().dump() << "\n" << std::flush;
      campaign.levels.push_back(*current);
    };
    LoopOptions loop;
    loop.beforeFrame = [&bot](engine::World& w) {
      bot->BeforeFrame(w);
      return true;
    };
    // Decides after every frame whether the campaign goes on; false ends the loop. The steps build
    // on each other: errors and the tail come first, then a new level is noticed, and only then is
    // the current one judged.
    loop.afterFrame = [&](engine::World& w) {
      if (trace) trace->AfterFrame();
      if (!error.empty()) return false;
      ++frames;
      // Game time is counted in steps of 1/60 s, so a limit of 600 s is about 36000 frames.
      seconds += 1.0 / 60.0;
      // The old value is compared and then lowered: set to 60, it lets 60 more frames pass and
      // ends the loop on the one after. New levels are no longer noticed during these frames.
      if (tail >= 0) return tail-- > 0;
      GameController* now = GameController::IsInitiated() ? GameController::Instance() : nullptr;
      // The controller object is compared, not the scene name, so trying the same level again
      // after a loss counts as a new level.
      if (now && now != level.Get()) {
        // A level replaced by another before its verdict is still counted, as a timeout.
        if (current && !decided) {
          current->result.result = "timeout";
          finish();
        }
        // True only when the timeout just recorded was the last level wanted; after a normal
        // verdict the tail ends the loop instead.
        if (static_cast<int>(campaign.levels.size()) >= levels) return false;
        if (!IsLevel()) {
          error = "scene '" + w.Scenes().ActiveScene().Name() +
                  "' is not a level: it has no crowd manager, grid or castle";
          return false;
        }
        level = now;
        current = CampaignLevel{};
        current->result.scene = w.Scenes().ActiveScene().Name();
        current->result.result = "timeout";
        current->result.goldBefore = TempSaveLoad::Gold();
        current->levelNumber = SceneCustomManager::GetNumberOfCurrentLevelOnStart();
        buyBefore = TempSaveLoad::BuyCount();
        upgradesBefore = Upgrades();
        // The frame that brought the level is not counted: started at frame 100 and decided at
        // frame 400, it has 300 frames and 5 s.
        framesAtStart = frames;
        secondsAtStart = seconds;
        // A new Referee carries nothing over from the level before; it judges this same frame
        // further down.
        referee.emplace();
        decided = false;
      }
      // Between levels only the waiting time is limited: with a limit of 600 s and a verdict at
      // 120 s, the campaign fails at 720 s if no level has started.
      if (!current || decided) {
        if (seconds - waitingSince < options.maxGameSeconds) return true;
        error = "no level started within " + std::to_string(static_cast<int>(options.maxGameSeconds)) +
                " s of game time (open scene: '" + w.Scenes().ActiveScene().Name() + "')";
        return false;
      }
      if (referee->AfterFrame(current->result)) {
        decided = true;
        waitingSince = seconds;
        finish();
        // Zero turns this off. The count is the profile's progress, including levels won before
        // this campaign, so a profile that is already there stops after the first decided level.
        const bool wonEnough = options.untilWon > 0 && TempSaveLoad::LastComplitedLevel() >= options.untilWon;
        if (wonEnough || static_cast<int>(campaign.levels.size()) >= levels) tail = kTailFrames;
        return true;
      }
      // Running out of time ends the whole campaign, without the tail frames, yet it is no
      // failure: the timeout is counted and the summary still follows.
      if (seconds - secondsAtStart >= options.maxGameSeconds) {
        decided = true;
        finish();
        return false;
      }
      return true;
    };
    RunLoop(world, loop);
    if (!error.empty()) return fail(2, error);
    campaign.gold = TempSaveLoad::Gold();
    campaign.levelsWon = TempSaveLoad::LastComplitedLevel();
  }
  if (!settings->Commit()) return fail(1, "the stored settings could not be written (see the log above)");
  CloseTogether(services, profile);
  return campaign;
}

// Checks the command line before anything is played, then runs one mode. Bad usage gives 2, a file
// that cannot be written 1, and a failed run the code from its SimFailure. wholeProcess matters
// only to a single level, the one mode that may end the process itself.
int RunSimCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                  bool wholeProcess) {
  if (IsHubSim(args)) return RunHubSimCommand(args, out, err);
  std::string error;
  // --timing is the only option declared without a value.
  const auto parsed = ParseOptions(args,
                                   {{"--scene"},
                                    {"--levels"},
                                    {"--seed"},
                                    {"--bot"},
                                    {"--trace"},
                                    {"--profile"},
                                    {"--ads"},
                                    {"--replay"},
                                    {"--record"},
                                    {"--until-won"},
                                    {"--timing", false}},
                                   error);
  if (parsed && parsed->help) {
    out << kSimUsage;
    return 0;
  }
  // ParseOptions fills error when it fails; a stray word parses well, so its message is made here.
  if (parsed && !parsed->words.empty()) error = "unexpected argument '" + parsed->words.front() + "'";
  if (!parsed || !parsed->words.empty()) {
    err << "sim: " << error << "\n" << kSimUsage;
    return 2;
  }
  const auto scene = parsed->Value("--scene");
  const auto levels = parsed->Value("--levels");
  const auto seed = parsed->Value("--seed");
  const auto bot = parsed->Value("--bot");
  const auto trace = parsed->Value("--trace");
  const auto profile = parsed->Value("--profile");
  if (profile && profile->empty()) return BadProfile(err, "sim");
  const auto ads = parsed->Value("--ads");
  const auto replay = parsed->Value("--replay");
  const auto record = parsed->Value("--record");
  const auto untilWon = parsed->Value("--until-won");
  if (parsed->Flag("--timing") && (!scene || record || replay)) {
    err << "sim: --timing goes with --scene NAME alone (not with --levels, --record or --replay)\n"
        << kSimUsage;
    return 2;
  }
  if (replay) {
    // A recording brings its own scene, seed and profile state, so options that choose these would
    // contradict it.
    if (scene || levels || record || seed || bot || ads || untilWon) {
      err << "sim: --replay FILE goes alone\n" << kSimUsage;
      return 2;
    }
    return RunSimReplay(*replay, out, err);
  }
  if (record && !scene) {
    err << "sim: --record FILE goes with --scene NAME\n" << kSimUsage;
    return 2;
  }
  // True when both are given or neither is, so exactly one of the two gets past this.
  if (!scene == !levels) {
    err << "sim: name the level to play with --scene NAME, or a number of levels with --levels N\n"
        << kSimUsage;
    return 2;
  }
  SimOptions options;
  if (scene) options.scene = *scene;
  int levelCount = 0;
  if (levels) {
    uint64_t n = 0;
    if (!ParseWholeNumber(*levels, 1, 100000, n)) {
      err << "sim: --levels takes a whole number from 1 to 100000, not '" << *levels << "'\n";
      return 2;
    }
    levelCount = static_cast<int>(n);
  }
  // Writes straight into the options; without --seed their default remains.
  if (seed && !ParseWholeNumber(*seed, options.seed)) {
    err << "sim: --seed takes a whole number from 0 to 18446744073709551615, not '" << *seed << "'\n";
    return 2;
  }
  if (untilWon) {
    uint64_t n = 0;
    if (!levels || !ParseWholeNumber(*untilWon, 1, 100000, n)) {
      err << "sim: --until-won takes a whole number from 1 to 100000 and goes with --levels\n";
      return 2;
    }
    options.untilWon = static_cast<int>(n);
  }
  if (bot) options.bot = *bot;
  if (ads && !engine::ParseAdViewer(*ads, options.ads)) {
    err << "sim: --ads takes watch, skip or none, not '" << *ads << "'\n";
    return 2;
  }
  options.profileDir = profile ? std::filesystem::path(*profile) : engine::DefaultProfileDir();
  std::ofstream traceFile;
  // Tested before the file is opened, because opening truncates it and could wipe a file of the
  // profile.
  if (trace && engine::IsInsideProfile(options.profileDir, *trace)) {
    err << "sim: the trace file " << *trace << " lies in the profile folder " << options.profileDir.string()
        << "; write it somewhere else\n";
    return 2;
  }
  // the recording would overwrite the player's settings or outbox, which the game has open
  if (record && engine::IsInsideProfile(options.profileDir, *record)) {
    err << "sim: the recording " << *record << " lies in the profile folder " << options.profileDir.string()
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
  // Code 1 stands if a run fails without filling in its own.
  SimFailure failure{1, ""};
  if (levels) {
    const auto campaign = RunCampaign(options, levelCount, &failure, &out);
    if (!campaign) {
      err << "sim: " << failure.message << "\n";
      return failure.exitCode;
    }
    out << campaign->SummaryJson().dump() << "\n";
    return 0;
  }
  if (record) {
    const auto results = RecordHeadless(options, *record, &failure);
    if (!results) {
      err << "sim: " << failure.message << "\n";
      return failure.exitCode;
    }
    for (const auto& r : *results) out << r.dump() << "\n";
    // Closing writes out what is still buffered, so only afterwards does the stream's state tell
    // whether the whole trace was written.
    if (traceFile.is_open()) {
      traceFile.close();
      if (!traceFile) {
        err << "sim: the trace file " << *trace << " could not be written completely\n";
        return 1;
      }
    }
    return 0;
  }
  // a world left standing must not be taken apart by the end of the process either: it ends below
  options.leaveWorld = wholeProcess;
  const auto result = RunSim(options, &failure);
  if (!result) {
    err << "sim: " << failure.message << "\n";
    return EndProcess(wholeProcess, failure.exitCode, out, err);
  }
  // Closed by hand before EndProcess, which may end the process without running the stream's
  // destructor.
  if (traceFile.is_open()) {
    traceFile.close();
    if (!traceFile) {
      err << "sim: the trace file " << *trace << " could not be written completely\n";
      return EndProcess(wholeProcess, 1, out, err);
    }
  }
  out << result->ToJson().dump() << "\n";
  // Goes to err so that out holds nothing but the result object.
  if (parsed->Flag("--timing")) err << result->TimingJson().dump() << "\n";
  return EndProcess(wholeProcess, 0, out, err);
}

}  // namespace app
