/*
 * Checks the play options, builds a world with its settings and services, and runs it in a window
 * until the player quits, a replay ends or a timed screenshot is taken. One loop serves live play,
 * recording and replay: the window starts the frame, a replay may then replace its input and frame
 * time, a recorder notes both, and the world steps. Settings come either from the player's profile
 * or from the replay's own store. The objects that the world uses are declared before it, so they
 * are destroyed after it.
 */
#include "app/PlayCommand.h"

#include <chrono>
#include <cmath>
#include <ostream>
#include <thread>

#include "app/Cli.h"
#include "app/Replay.h"
#include "app/ServicesSetup.h"
#include "engine/core/Log.h"
#include "engine/platform/Profile.h"
#include "engine/platform/SettingsCommitSystem.h"
#include "engine/platform/StoredSettings.h"
#include "engine/scene/Project.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "game/GameTypes.h"

#ifdef MC_HAS_WINDOW
#include "engine/window/Screenshot.h"
#include "engine/window/WindowHost.h"
#endif

namespace app {

namespace {

const char* const kPlayUsage =
    "usage: mergecrowd play [--scene NAME] [--width W] [--height H] [--profile DIR]\n"
    "                       [--screenshot FILE [--after SECONDS]] [--seed N] [--record FILE | --replay "
    "FILE]\n"
    "\n"
    "Opens the game window (portrait 720x1280, scaled down to fit the screen) and plays at 60 frames per\n"
    "second.\n"
    "  --scene NAME       scene to open (default: the first scene of the build list)\n"
    "  --width W          window width in pixels; with only one of --width/--height the other follows\n"
    "  --height H         the 9:16 portrait shape. A size given here is used as it is.\n"
    "  --profile DIR      the player's profile folder (default: $XDG_DATA_HOME/mergecrowd or\n"
    "                     ~/.local/share/mergecrowd)\n"
    "  --screenshot FILE  save a PNG of the window after --after seconds of play (default 1), then exit\n"
    "  --seed N           seed of the random source (default: from the clock)\n"
    "  --record FILE      records the session (input, scene, seed, profile state) into FILE\n"
    "  --replay FILE      shows a recorded session on a copy of its profile state (the player's profile\n"
    "                     is not touched), then prints the results of the levels it decided\n"
    "\n"
    "Keys: Esc quits, F11 switches full screen, F12 saves a screenshot into the profile folder, M turns\n"
    "the sound on and off. The stored settings are committed every frame and at exit.\n";

}  // namespace

// Exit codes: 2 for bad usage, an unreadable replay or a scene that does not load; 1 when
// settings, recording, window or screenshot fail, or a replay does not match its recording; 0
// otherwise.
int RunPlayCommand(const std::vector<std::string>& argsIn, std::ostream& out, std::ostream& err) {
  std::vector<std::string> args = argsIn;
  if (WantsHelp(args)) {
    out << kPlayUsage;
    return 0;
  }
  // One flag shared by all the TakeOption calls, so the message below cannot name the option that
  // lacks its value.
  bool missing = false;
  const auto scene = TakeOption(args, "--scene", missing);
  const auto width = TakeOption(args, "--width", missing);
  const auto height = TakeOption(args, "--height", missing);
  const auto profile = TakeOption(args, "--profile", missing);
  const auto screenshot = TakeOption(args, "--screenshot", missing);
  const auto after = TakeOption(args, "--after", missing);
  const auto seed = TakeOption(args, "--seed", missing);
  const auto record = TakeOption(args, "--record", missing);
  const auto replay = TakeOption(args, "--replay", missing);
  if (replay && (record || scene || seed)) {
    err << "play: --replay FILE plays the recorded scene and seed; it goes without --record, --scene, "
           "--seed\n";
    return 2;
  }
  // The options found are taken out of args, so whatever is left was not understood.
  if (missing || !args.empty()) {
    err << "play: " << (missing ? "an option needs a value" : "unexpected argument '" + args[0] + "'") << "\n"
        << kPlayUsage;
    return 2;
  }
  double w = 0, h = 0, afterSeconds = 1, seedValue = 0;
  // The numbers are read as doubles, so the floor test is what refuses "720.5"; "7.2e2" passes as
  // 720.
  if ((width && (!ParseNumber(*width, w) || w < 16 || w > 16384 || w != std::floor(w))) ||
      (height && (!ParseNumber(*height, h) || h < 16 || h > 16384 || h != std::floor(h)))) {
    err << "play: --width and --height take whole numbers of pixels from 16 to 16384\n";
    return 2;
  }
  if (after && (!ParseNumber(*after, afterSeconds) || afterSeconds < 0)) {
    err << "play: --after takes a number of seconds (0 or more), not '" << *after << "'\n";
    return 2;
  }
  if (after && !screenshot) {
    err << "play: --after goes with --screenshot FILE\n";
    return 2;
  }
  if (seed && (!ParseNumber(*seed, seedValue) || seedValue < 0 || seedValue != std::floor(seedValue))) {
    err << "play: --seed takes a whole number\n";
    return 2;
  }

#ifndef MC_HAS_WINDOW
  (void)out;
  // Reached only after the option checks, so bad usage gives exit 2 even in a build without a
  // window.
  err << "play: this build has no window (configured with MC_BUILD_WINDOW=OFF); try `mergecrowd run`\n";
  return 1;
#else
  game::RegisterGameTypes();
  const std::filesystem::path profileDir =
      profile ? std::filesystem::path(*profile) : engine::DefaultProfileDir();
  std::string error;
  std::unique_ptr<ReplayPlayback> playback;
  if (replay && !(playback = ReplayPlayback::Open(*replay, &error))) {
    err << "play: " << error << "\n";
    return 2;
  }
  std::unique_ptr<engine::StoredSettings> ownSettings;
  // A replay skips this, so the player's settings file is not opened for it.
  if (!playback && !(ownSettings = engine::StoredSettings::Open(engine::SettingsFile(profileDir), &error))) {
    err << "play: " << error << "\n";
    return 1;
  }
  // Points into whichever owner was filled above. Both owners live to the end of the function,
  // longer than the world that uses the store.
  engine::StoredSettings* const settings = playback ? &playback->Settings() : ownSettings.get();
  const uint64_t seedBits =
      playback ? playback->File().header.seed
      : seed   ? static_cast<uint64_t>(seedValue)
               : static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  std::unique_ptr<engine::Services> services;  // outlives the world
  engine::World world(engine::WorldConfig{AssetsDir(), seedBits});
  world.SetSettings(settings);
  services = StartServices(world, *settings, playback ? playback->TempProfile() : profileDir,
                           engine::AdViewer::Person, true);
  world.AddSystem<engine::SettingsCommitSystem>(*settings);

  const auto& build = world.GetProject().BuildList();
  // The recorded scene comes first, then --scene, then the first scene of the build list; an empty
  // name is refused further down.
  const std::string sceneName = playback ? playback->File().header.scene
                                : scene  ? *scene
                                         : (build.empty() ? "" : build.front());
  SessionRecorder recorder;
  // The header holds a copy of the stored settings, so it has to be made before the scene loads
  // and frames begin to change them; a replay starts from that copy.
  if (record && !recorder.Open(*record, RecordingHeader(sceneName, seedBits, *settings), &error)) {
    err << "play: " << error << "\n";
    return 1;
  }
  if (sceneName.empty()) {
    err << "play: the build list of project.json is empty; name a scene with --scene\n";
    return 2;
  }

  engine::WindowHostOptions options;
  if (width || height) {
    // The missing side follows the 9:16 shape: --height 1280 alone gives 1280 * 9 / 16 = 720, and
    // --width 360 alone gives 360 * 16 / 9 = 640.
    options.window.width = width ? static_cast<int>(w) : static_cast<int>(std::lround(h * 9.0 / 16.0));
    options.window.height = height ? static_cast<int>(h) : static_cast<int>(std::lround(w * 16.0 / 9.0));
    options.window.fitToDisplay = false;
  }
  auto host = engine::WindowHost::Open(world, options, &error);
  if (!host) {
    err << "play: cannot open the game window: " << error
        << "\n(a display is needed: DISPLAY must name a running X server, or run it under xvfb-run)\n";
    return 1;
  }
  if (!world.Scenes().LoadScene(sceneName) || !world.Scenes().GetSceneByName(sceneName)) {
    err << "play: scene '" << sceneName << "' could not be loaded (see the log above)\n";
    host.reset();
    return 2;
  }

  using Clock = std::chrono::steady_clock;
  // Read once after the scene has loaded; a later change of the target rate does not change the
  // pace of this loop.
  const int fps = world.GetTime().targetFrameRate > 0 ? world.GetTime().targetFrameRate : 60;
  const auto frameTime =
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
  auto last = Clock::now();
  auto next = last + frameTime;
  int exitCode = 0;
  for (;;) {
    // Sleeping comes first, so the first frame already measures about one full frame time. At 60
    // frames per second, a wake-up 50 ms late sets next to now: the following sleep returns at
    // once and the schedule restarts from there.
    std::this_thread::sleep_until(next);
    const auto now = Clock::now();
    // a late frame does not make the next ones hurry
    next = std::max(next + frameTime, now);
    const float dt = static_cast<float>(std::chrono::duration<double>(now - last).count());
    last = now;

    const engine::WindowEvents ev = host->BeginFrame();
    if (ev.quit) break;
    float stepSeconds = dt;
    // Runs after BeginFrame so that the recorded input is the last one written before the step. It
    // also replaces the measured time with the recorded one, since a replay stepped with other
    // frame times would drift from its recording.
    if (playback && !playback->Next(world, stepSeconds)) break;
    // Must stand between the last change to the input and Step, so that the file holds exactly
    // what the world is stepped with.
    if (record) recorder.BeforeStep(stepSeconds, world.Input());
    world.Step(stepSeconds);
    if (record) recorder.AfterStep(world);
    if (playback) playback->AfterStep(world);
    // A failure here is only logged and play goes on, while a failed --screenshot below ends the
    // run with exit code 1.
    if (ev.screenshot) {
      const auto file = engine::NextScreenshotPath(profileDir);
      if (host->SaveScreenshot(file, &error))
        engine::Log::Info("screenshot: " + file.string());
      else
        engine::Log::Error("screenshot: " + error);
    }
    // Counts the world's time, not the wall clock, and is tested after the step, so at least one
    // frame has run even with --after 0.
    if (screenshot && world.GetTime().unscaledTime >= afterSeconds) {
      if (host->SaveScreenshot(*screenshot, &error)) {
        out << *screenshot << "\n";
      } else {
        err << "play: " << error << "\n";
        exitCode = 1;
      }
      break;
    }
    host->Present();
  }
  host.reset();
  // The loop can be left straight after a step, so this stores what the last frame changed. In a
  // replay it commits the in-memory store, not the player's file.
  settings->Commit();
  if (record && !recorder.Close()) {
    err << "play: " << *record << ": the recording could not be written completely\n";
    exitCode = 1;
  }
  // The maximum keeps a 1 from an earlier failure when the replay itself matches.
  if (playback) exitCode = std::max(exitCode, ReportReplay(*playback, *replay, out, err));
  return exitCode;
#endif
}

}  // namespace app
