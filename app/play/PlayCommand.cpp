/*
 * Runs the game in a window, either paced to the frame rate for a player or flat out as a
 * benchmark. The options are checked first; the settings then come from the player's profile or
 * from a replay's copy, and the world, services, recorder, window and scene are set up in that
 * order. Each pass of either loop takes the window's events, steps the world and presents the
 * picture, with recording and replay hooked in around the step. After either loop the overlay
 * collector is removed, the window closed and the settings committed, in that order.
 */
#include "app/PlayCommand.h"

#include "game/core/TempSaveLoad.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>
#include <ostream>
#include <thread>

#include "app/Cli.h"
#include "app/Options.h"
#include "app/Replay.h"
#include "app/ServicesSetup.h"
#include "engine/core/Log.h"
#include "engine/platform/OwnedProfile.h"
#include "engine/platform/Profile.h"
#include "engine/platform/ProfileLock.h"
#include "engine/platform/SettingsCommitSystem.h"
#include "engine/platform/StoredSettings.h"
#include "engine/render/RenderQuality.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Project.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "engine/services/ServiceOverlays.h"
#include "game/GameTypes.h"

#ifdef MC_HAS_WINDOW
#include "engine/window/Screenshot.h"
#include "engine/window/WindowHost.h"
#endif

namespace app {

namespace {

// When the process got this far (static start-up, after the libraries were loaded): `--bench`
// reports the time from here to the first frame on screen.
const auto kProcessStart = std::chrono::steady_clock::now();

// Stored settings that override what the renderer spends (missing or -1: by what the driver affords).
constexpr const char* kKeyMultisamples = "RenderMultisamples";
constexpr const char* kKeyShadowMapSize = "RenderShadowMapSize";
constexpr const char* kKeyRenderScale = "RenderScale";

const char* const kPlayUsage =
    "usage: mergecrowd play [--scene NAME] [--width W] [--height H] [--profile DIR]\n"
    "                       [--screenshot FILE [--after SECONDS]] [--seed N] [--record FILE | --replay "
    "FILE]\n"
    "                       [--bench SECONDS]\n"
    "\n"
    "Opens the game window (portrait 720x1280, scaled down to fit the screen) and plays at 60 frames per\n"
    "second.\n"
    "  --scene NAME       scene to open (default: the first scene of the build list)\n"
    "  --width W          window width in pixels; with only one of --width/--height the other follows\n"
    "  --height H         the 9:16 portrait shape. A size given here is used as it is.\n"
    "  --profile DIR      the player's profile folder (default: $XDG_DATA_HOME/mergecrowd or\n"
    "                     ~/.local/share/mergecrowd)\n"
    "  --screenshot FILE  save a PNG of the window after --after seconds of play (default 1), then exit;\n"
    "                     with --replay the game goes on untouched after the recording until then\n"
    "  --seed N           seed of the random source (default: from the clock)\n"
    "  --record FILE      records the session (input, scene, seed, profile state) into FILE\n"
    "  --replay FILE      shows a recorded session on a copy of its profile state (the player's profile\n"
    "                     is not touched), then prints the results of the levels it decided\n"
    "  --bench SECONDS    draws as fast as it can for SECONDS (1/60 s of game time a frame), then prints\n"
    "                     one JSON object: frames, fps (median), frame_ms_p99, draw_calls and\n"
    "                     triangles (per frame, median), first_frame_ms (the loading frame),\n"
    "                     first_scene_frame_ms, first_scene_frame_cost_ms (that frame alone), frame_ms\n"
    "                     (median), the driver and its settings\n"
    "\n"
    "Rendering settings (stored; -1 or missing: by what the driver affords, none, 1024 and 0.75 on a\n"
    "software rasteriser, 4, 2048 and 1 otherwise): RenderMultisamples (0 to 16), RenderShadowMapSize (0: "
    "no\n"
    "shadows, 256 to 8192), RenderScale (a float: the 3D view's share of the window's size, 0.25 to 1),\n"
    "e.g. `mergecrowd prefs set RenderMultisamples 0 --int`, `mergecrowd prefs set RenderScale 1 --float`.\n"
    "\n"
    "Keys: Esc quits, F11 switches full screen, F12 saves a screenshot into the profile folder, M turns\n"
    "the sound on and off. The stored settings are committed every frame and at exit.\n";

}  // namespace

// Returns 2 for bad options, a replay file that does not open or a scene that does not load, and 1
// when the profile, the window or an output file fails. A replay's report can raise the code at
// the end.
int RunPlayCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string error;
  const auto parsed = ParseOptions(args,
                                   {{"--scene"},
                                    {"--width"},
                                    {"--height"},
                                    {"--profile"},
                                    {"--screenshot"},
                                    {"--after"},
                                    {"--seed"},
                                    {"--record"},
                                    {"--replay"},
                                    {"--bench"}},
                                   error);
  if (parsed && parsed->help) {
    out << kPlayUsage;
    return 0;
  }
  if (parsed && !parsed->words.empty()) error = "unexpected argument '" + parsed->words.front() + "'";
  // A failed parse brings its own message in `error`, a stray word the one set just above; both
  // end here with the usage text.
  if (!parsed || !parsed->words.empty()) {
    err << "play: " << error << "\n" << kPlayUsage;
    return 2;
  }
  const auto scene = parsed->Value("--scene");
  const auto width = parsed->Value("--width");
  const auto height = parsed->Value("--height");
  const auto profile = parsed->Value("--profile");
  if (profile && profile->empty()) return BadProfile(err, "play");
  const auto screenshot = parsed->Value("--screenshot");
  const auto after = parsed->Value("--after");
  const auto seed = parsed->Value("--seed");
  const auto record = parsed->Value("--record");
  const auto replay = parsed->Value("--replay");
  const auto bench = parsed->Value("--bench");
  if (replay && (record || scene || seed)) {
    err << "play: --replay FILE plays the recorded scene and seed; it goes without --record, --scene, "
           "--seed\n";
    return 2;
  }
  // These stay 0 when their option is missing. The size code further down therefore tests the
  // options themselves and not the numbers.
  uint64_t w = 0, h = 0, seedValue = 0;
  double afterSeconds = 1;
  if ((width && !ParseWholeNumber(*width, 16, 16384, w)) ||
      (height && !ParseWholeNumber(*height, 16, 16384, h))) {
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
  double benchSeconds = 0;
  // 0 is accepted: the time is checked at the end of a pass, so `--bench 0` still draws one frame.
  if (bench && (!ParseNumber(*bench, benchSeconds) || benchSeconds < 0 || benchSeconds > 86400)) {
    err << "play: --bench takes a number of seconds from 0 to 86400, not '" << *bench << "'\n";
    return 2;
  }
  if (bench && (screenshot || record || replay)) {
    err << "play: --bench goes without --screenshot, --record and --replay\n";
    return 2;
  }
  if (seed && !ParseWholeNumber(*seed, seedValue)) {
    err << "play: --seed takes a whole number from 0 to 18446744073709551615, not '" << *seed << "'\n";
    return 2;
  }

#ifndef MC_HAS_WINDOW
  (void)out;
  // The option checks above run in this build too, so a wrong option still gives 2 and only a
  // valid command line gets this 1.
  err << "play: this build has no window (configured with MC_BUILD_WINDOW=OFF); try `mergecrowd run`\n";
  return 1;
#else
  game::RegisterGameTypes();
  const std::filesystem::path profileDir =
      profile ? std::filesystem::path(*profile) : engine::DefaultProfileDir();
  // Both output paths are checked before the profile is opened, so a refused path ends the command
  // before the player's profile is locked.
  if (screenshot && engine::IsInsideProfile(profileDir, *screenshot)) {
    err << "play: the screenshot " << *screenshot << " lies in the profile folder " << profileDir.string()
        << "; save it somewhere else\n";
    return 2;
  }
  if (record && engine::IsInsideProfile(profileDir, *record)) {
    err << "play: the recording " << *record << " lies in the profile folder " << profileDir.string()
        << "; write it somewhere else\n";
    return 2;
  }
  std::unique_ptr<ReplayPlayback> playback;
  // The assignment inside the condition runs only with --replay. A null result means that the file
  // could not be opened, with the reason in `error`; without --replay, `playback` stays null, and
  // the code below uses that to tell the two modes apart.
  if (replay && !(playback = ReplayPlayback::Open(*replay, &error))) {
    err << "play: " << error << "\n";
    return 2;
  }
  // a replay plays on a copy of its recorded profile: the player's profile is neither locked nor touched
  engine::OwnedProfile owned;
  if (!playback && !owned.Open(profileDir, &error)) {
    err << "play: " << error << "\n";
    return 1;
  }
  // A plain pointer into `playback` or `owned`. Both are declared before the world, so they are
  // destroyed after it and the pointer stays good for as long as the world uses it.
  engine::StoredSettings* const settings = playback ? &playback->Settings() : owned.settings.get();
  // A recorded seed comes first, then --seed, then the clock. The value also goes into the
  // recording's header, so a session started from the clock can be replayed.
  const uint64_t seedBits =
      playback ? playback->File().header.seed
      : seed   ? seedValue
               : static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  std::unique_ptr<engine::Services> services;  // outlives the world
  engine::World world(engine::WorldConfig{AssetsDir(), seedBits});
  world.SetSettings(settings);
  // Starting the services needs the world, yet they have to outlive it. That is why the pointer is
  // declared above the world and filled only here.
  services = StartServices(world, *settings, playback ? playback->TempProfile() : profileDir,
                           engine::AdViewer::Person, true);
  world.AddSystem<engine::SettingsCommitSystem>(*settings);

  const auto& build = world.GetProject().BuildList();
  // The recorded scene comes first, then --scene, then the head of the build list. An empty list
  // gives an empty name, which is reported below.
  const std::string sceneName = playback ? playback->File().header.scene
                                : scene  ? *scene
                                         : (build.empty() ? "" : build.front());
  SessionRecorder recorder;
  // The header is built before the scene is loaded and before the first step, so it starts from
  // the settings as they are before play changes them.
  if (record && !recorder.Open(*record, RecordingHeader(sceneName, seedBits, *settings), &error)) {
    err << "play: " << error << "\n";
    return 1;
  }
  if (sceneName.empty()) {
    err << "play: the build list of project.json is empty; name a scene with --scene\n";
    return 2;
  }

  engine::WindowHostOptions options;
  // the game's own sound switch, kept for the next start
  options.soundSettingKey = std::string(TempSaveLoad::KEY_SoundEnabled);
  if (width || height) {
    // The missing side follows from the 9:16 shape: `--width 720` alone gives a height of 1280,
    // `--height 1000` alone gives 562.5, rounded to a width of 563.
    options.window.width = width ? static_cast<int>(w) : static_cast<int>(std::lround(h * 9.0 / 16.0));
    options.window.height = height ? static_cast<int>(h) : static_cast<int>(std::lround(w * 16.0 / 9.0));
    options.window.fitToDisplay = false;
  }
  if (bench) options.window.fitToDisplay = false;  // measured at the size the game is made for
  options.window.multisamples =
      static_cast<int>(settings->GetInt(kKeyMultisamples, engine::RenderQuality::kAuto));
  options.renderer.shadowMapSize =
      static_cast<int>(settings->GetInt(kKeyShadowMapSize, engine::RenderQuality::kAuto));
  {
    // a float; a whole number stored as an int counts too
    const float scale = settings->GetFloat(kKeyRenderScale, std::nanf(""));
    // NaN marks that no float was found, as an ordinary number could be a stored value. Then the
    // integer is read: a stored 1 becomes 1.0, and a missing key becomes kAuto.
    options.renderer.renderScale =
        !std::isnan(scale)
            ? scale
            : static_cast<float>(settings->GetInt(kKeyRenderScale, engine::RenderQuality::kAuto));
  }
  auto host = engine::WindowHost::Open(world, options, &error);
  if (!host) {
    err << "play: cannot open the game window: " << error
        << "\n(a display is needed: DISPLAY must name a running X server, or run it under xvfb-run)\n";
    return 1;
  }
  // The load counts as done only when the scene can also be found by its name afterwards.
  if (!world.Scenes().LoadScene(sceneName) || !world.Scenes().GetSceneByName(sceneName)) {
    err << "play: scene '" << sceneName << "' could not be loaded (see the log above)\n";
    host.reset();
    return 2;
  }

  // the driver gets ready for the scene's first frame while the loading frame shows
  host->PrepareFirstFrame();

  // the simulated ad and the developers' log window, drawn over the interface
  engine::AdOverlay adOverlay;
  engine::DevLogOverlay logOverlay;
  // Holds the collector's id, with 0 for none. The lambda refers to the two overlays and
  // `services`, and the overlays are destroyed before the world, so the collector has to be
  // removed before this function returns from either loop.
  const int overlays =
      !services
          ? 0
          : engine::RenderSystem::Of(world).AddCollector([&](engine::World&, engine::RenderFrame& frame) {
              adOverlay.Collect(services->SimulatedAds(), frame);
              logOverlay.Collect(services->Log(), frame);
            });

  using Clock = std::chrono::steady_clock;
  if (bench) {
    std::vector<double> frameMs;
    std::vector<int64_t> drawCalls, shadowDraws, meshDraws, uiDraws, triangles;
    double firstFrameMs = 0;
    Clock::time_point firstFrameAt;
    const auto begin = Clock::now();
    auto last = begin;
    double firstFrameCostMs = 0;
    // There is no sleep here, and game time moves by 1/60 s a pass however long the pass really
    // took. Runs of the same length in frames therefore simulate the same amount of play.
    for (;;) {
      const auto frameStart = Clock::now();
      const engine::WindowEvents ev = host->BeginFrame();
      if (ev.quit) break;
      world.Step(1.0f / 60.0f);
      host->Present();
      const auto now = Clock::now();
      // Both lists are empty only in the first pass, since every pass adds to `drawCalls`. The
      // first frame is kept apart so that its start-up cost does not enter the median; 100 frames
      // thus give 99 frame times.
      if (frameMs.empty() && drawCalls.empty()) {
        firstFrameAt = now;
        firstFrameCostMs = std::chrono::duration<double, std::milli>(now - frameStart).count();
        firstFrameMs = std::chrono::duration<double, std::milli>(now - kProcessStart).count();
      } else
        frameMs.push_back(std::chrono::duration<double, std::milli>(now - last).count());
      // Frame times run from the end of one Present to the end of the next, so they include the
      // event handling in BeginFrame.
      last = now;
      const engine::gl::FrameStats& s = host->Renderer().LastStats();
      drawCalls.push_back(s.drawCalls);
      shadowDraws.push_back(s.shadowDrawCalls);
      meshDraws.push_back(s.meshDrawCalls);
      uiDraws.push_back(s.uiDrawCalls);
      triangles.push_back(s.triangles);
      if (std::chrono::duration<double>(now - begin).count() >= benchSeconds) break;
    }
    // Takes the list by value because nth_element reorders it. The index is the rounded-down share
    // of the size: for 0.5, four values give index 2, the upper of the middle two; for 0.99, fifty
    // values give 49, the largest. The min keeps the index inside the list, and an empty list
    // gives 0.
    const auto quantile = [](auto values, double q) {
      using T = typename decltype(values)::value_type;
      if (values.empty()) return T{};
      const size_t at =
          std::min(values.size() - 1, static_cast<size_t>(q * static_cast<double>(values.size())));
      std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at), values.end());
      return values[at];
    };
    const double medianMs = quantile(frameMs, 0.5);
    nlohmann::ordered_json j;
    j["scene"] = sceneName;
    j["frames"] = drawCalls.size();
    // Rounded to one decimal: a median of 16.7 ms gives 598.8, rounded to 599, so 59.9 fps. With a
    // single frame there is no frame time, the median is 0 and the test avoids the division.
    j["fps"] = medianMs > 0 ? std::round(10000.0 / medianMs) / 10.0 : 0.0;
    j["frame_ms_p99"] = std::round(quantile(frameMs, 0.99) * 100.0) / 100.0;
    j["draw_calls"] = quantile(drawCalls, 0.5);
    j["triangles"] = quantile(triangles, 0.5);
    j["shadow_draw_calls"] = quantile(shadowDraws, 0.5);
    j["mesh_draw_calls"] = quantile(meshDraws, 0.5);
    j["ui_draw_calls"] = quantile(uiDraws, 0.5);
    // the first picture on screen is the loading frame (when the window shows one), the first frame of
    // the scene comes after the renderer and the scene are ready
    const Clock::time_point loadingAt = host->LoadingFrameAt();
    // A default time point means that no loading frame was shown; the first scene frame then
    // stands in for it in the results.
    const bool loadingFrame = loadingAt != Clock::time_point{};
    const double sinceStart = [](Clock::time_point t) {
      return std::chrono::duration<double, std::milli>(t - kProcessStart).count();
    }(loadingAt);
    const auto clockMs = [](Clock::time_point t) {
      return std::chrono::duration<double, std::milli>(t.time_since_epoch()).count();
    };
    j["first_frame_ms"] = std::round((loadingFrame ? sinceStart : firstFrameMs) * 10.0) / 10.0;
    j["first_scene_frame_ms"] = std::round(firstFrameMs * 10.0) / 10.0;
    // what the scene's first frame took on its own, beside the median of the frames after it
    j["first_scene_frame_cost_ms"] = std::round(firstFrameCostMs * 10.0) / 10.0;
    j["frame_ms"] = std::round(medianMs * 10.0) / 10.0;
    // the same clock in every process of the machine: a benchmark that started this one subtracts
    // its own start from it
    j["first_frame_clock_ms"] = clockMs(loadingFrame ? loadingAt : firstFrameAt);
    j["first_scene_frame_clock_ms"] = clockMs(firstFrameAt);
    // Everything that comes from the window or the renderer has to be read before host.reset()
    // below.
    j["width"] = host->GetWindow().DrawableSize().x;
    j["height"] = host->GetWindow().DrawableSize().y;
    j["renderer"] = host->GetWindow().RendererName();
    j["multisamples"] = host->GetWindow().Multisamples();
    j["shadow_map"] = host->Renderer().ShadowMapSize();
    j["render_scale"] = host->Renderer().RenderScale();
    if (overlays) engine::RenderSystem::Of(world).RemoveCollector(overlays);
    host.reset();
    settings->Commit();
    out << j.dump() << "\n";
    return 0;
  }
  // A target of zero or less means that the game sets none, and 60 is used.
  const int fps = world.GetTime().targetFrameRate > 0 ? world.GetTime().targetFrameRate : 60;
  const auto frameTime =
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
  auto last = Clock::now();
  auto next = last + frameTime;
  int exitCode = 0;
  bool replayEnded = false;
  // seconds of play for --after: a frame counts at most as long as the game lets it advance, so a machine
  // that is slow to draw the first frames still shows what a player sees after that much play
  double playedSeconds = 0;
  for (;;) {
    // `next` keeps a steady beat as long as frames are on time. At 60 fps, with a frame due at 100
    // ms, waking at 105 ms leaves the next one due at 116.7 ms. Waking at 150 ms moves it to 150
    // ms: one frame follows at once, and the missed ones are dropped.
    std::this_thread::sleep_until(next);
    const auto now = Clock::now();
    // a late frame does not make the next ones hurry
    next = std::max(next + frameTime, now);
    const float dt = static_cast<float>(std::chrono::duration<double>(now - last).count());
    last = now;

    const engine::WindowEvents ev = host->BeginFrame();
    if (ev.quit) break;
    if (services) {
      if (ev.toggleLog) services->Log().Toggle();
      // The ad overlay looks at the pointer before the step, ahead of the game.
      adOverlay.HandlePointer(services->SimulatedAds(), world.Input());
    }
    float stepSeconds = dt;
    // Next() is asked before each step until it first reports the end; testing `replayEnded`
    // before it keeps it from being called again.
    if (playback && !replayEnded && !playback->Next(world, stepSeconds)) {
      // with a screenshot still to take, the game goes on untouched after the recording's end
      if (!screenshot) break;
      replayEnded = true;
    }
    // Runs already in the pass that found the end. The pointer is released where it is, so a
    // finger held down at the end of the recording does not go on dragging, and the step becomes a
    // fixed 1/fps instead of the measured time.
    if (replayEnded) {
      world.Input().SetPointer(world.Input().pointerPosition, false);
      stepSeconds = 1.0f / static_cast<float>(fps);
    }
    // The recorder gets the step length and the input just before the world uses them, and the
    // world again right after. The replay hooks sit at the same two points, so both see the same
    // moments of a frame.
    if (record) recorder.BeforeStep(stepSeconds, world.Input());
    world.Step(stepSeconds);
    playedSeconds += std::min(stepSeconds, world.GetTime().maximumDeltaTime);
    if (record) recorder.AfterStep(world);
    if (playback && !replayEnded) playback->AfterStep(world);
    if (ev.screenshot) {
      const auto file = engine::NextScreenshotPath(profileDir);
      // A failed picture from the key is only logged and play goes on, while a failed --screenshot
      // below sets the exit code.
      if (host->SaveScreenshot(file, &error))
        engine::Log::Info("screenshot: " + file.string());
      else
        engine::Log::Error("screenshot: " + error);
    }
    // Checked after the step, so `--after 0` still shows one frame of play.
    if (screenshot && playedSeconds >= afterSeconds) {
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
  // The collector goes first, while the overlays and services it refers to still exist; the window
  // is then closed while the world is still alive.
  if (overlays) engine::RenderSystem::Of(world).RemoveCollector(overlays);
  host.reset();
  settings->Commit();
  // Close() reports whether the whole recording reached the file. A failure gives 1 even when the
  // play itself went well.
  if (record && !recorder.Close()) {
    err << "play: " << *record << ": the recording could not be written completely\n";
    exitCode = 1;
  }
  // The larger code wins, so a good replay report does not hide an earlier failure: 1 from a
  // screenshot and 0 from the report give 1.
  if (playback) exitCode = std::max(exitCode, ReportReplay(*playback, *replay, out, err));
  return exitCode;
#endif
}

}  // namespace app
