// The simulator: how many game seconds of a level it plays per wall second (the first level with a
// new player's single unit, and the longest level with a two-unit grid), and what one frame with one
// physics step of the run costs with 50, 200 and 1,000 running units; and every level of the campaign with
// the ratio to the goal of 500 game seconds per wall second ("ratio_to_500x", above 1 meets it).
// BM_SimProcess runs `mergecrowd sim --scene "Level 1"` as a whole process (start-up and loading
// included, split into start-up, loading, frames and exit); BM_RunStepRatio sets a frame of the run beside
// plain Bullet stepping the same bodies.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/Cli.h"
#include "app/SimCommand.h"
#include "app/StartupClock.h"
#include "bench/RunCrowd.h"
#include "bench/SideBySide.h"
#include "engine/platform/SettingsCommitSystem.h"
#include "engine/platform/StoredSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "game/GameTypes.h"
#include "game/combat/CharacterBase.h"
#include "game/combat/CharacterManager.h"
#include "game/flow/GameController.h"

namespace {

using bench_run::PlainRun;
using bench_run::RunningCrowd;

struct LevelCase {
  const char* scene;
  std::vector<std::pair<const char*, int>> settings;
};

const LevelCase kLevels[] = {
    {"Level 1", {{"IsShowTerms", 1}}},
    // the longest track: three zones and the castle, won by a tier-1 and a tier-0 unit
    {"Level 4", {{"IsShowTerms", 1}, {"FirstLevelComplited", 1}, {"Tier 0", 1}, {"Tier 1", 0}}},
};

void BM_SimLevel(benchmark::State& state) {
  game::RegisterGameTypes();
  const LevelCase& level = kLevels[state.range(0)];
  double gameSeconds = 0;
  long long frames = 0;
  std::string result;
  for (auto _ : state) {
    state.PauseTiming();
    auto settings = engine::StoredSettings::OpenInMemory();
    for (const auto& [key, value] : level.settings) settings->SetInt(key, value);
    state.ResumeTiming();
    app::SimOptions options;
    options.scene = level.scene;
    options.settings = settings.get();
    const auto r = app::RunSim(options, nullptr);
    if (!r) {
      state.SkipWithError("the level could not be played");
      return;
    }
    gameSeconds += r->gameSeconds;
    frames += r->frames;
    result = r->result;
  }
  state.SetLabel(std::string(level.scene) + ": " + result);
  state.counters["game_s_per_wall_s"] = benchmark::Counter(gameSeconds, benchmark::Counter::kIsRate);
  // the simulator's goal is 500 game seconds per wall second: above 1 meets it
  state.counters["ratio_to_500x"] = benchmark::Counter(gameSeconds / 500.0, benchmark::Counter::kIsRate);
  state.counters["frames_per_wall_s"] =
      benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SimLevel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Every level of the campaign's list, played by a player past the lessons.
void BM_SimEveryLevel(benchmark::State& state) {
  game::RegisterGameTypes();
  const std::string scene = "Level " + std::to_string(state.range(0));
  double gameSeconds = 0;
  std::string result;
  for (auto _ : state) {
    state.PauseTiming();
    auto settings = engine::StoredSettings::OpenInMemory();
    for (const char* key :
         {"IsShowTerms", "FirstLevelComplited", "PreMergeTutorComplited", "MergeTutorComplited"})
      settings->SetInt(key, 1);
    state.ResumeTiming();
    app::SimOptions options;
    options.scene = scene;
    options.settings = settings.get();
    const auto r = app::RunSim(options, nullptr);
    if (!r) {
      state.SkipWithError("the level could not be played");
      return;
    }
    gameSeconds += r->gameSeconds;
    result = r->result;
  }
  state.SetLabel(scene + ": " + result);
  state.counters["game_s_per_wall_s"] = benchmark::Counter(gameSeconds, benchmark::Counter::kIsRate);
  state.counters["ratio_to_500x"] = benchmark::Counter(gameSeconds / 500.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SimEveryLevel)->DenseRange(1, 30)->Unit(benchmark::kMillisecond);

void BM_RunStep(benchmark::State& state) {
  game::RegisterGameTypes();
  RunningCrowd crowd(static_cast<int>(state.range(0)));
  if (!crowd.Ok()) {
    state.SkipWithError("the crowd could not be built");
    return;
  }
  for (auto _ : state) crowd.Frame();
  state.counters["running"] = crowd.Running();
  state.counters["standing"] = crowd.Standing();
}
// A fixed number of frames: the track is made as long as the crowd needs for them.
BENCHMARK(BM_RunStep)
    ->Arg(50)
    ->Arg(200)
    ->Arg(1000)
    ->Iterations(bench_run::kRunFrames - bench_run::kWarmUpFrames)
    ->Unit(benchmark::kMicrosecond);

// A frame of the run (game logic, one physics step) over plain Bullet's step of the same bodies, timed
// apart in one loop: "ratio" is ours / plain (the goal is at most 1.3); the iteration time is ours.
void BM_RunStepRatio(benchmark::State& state) {
  game::RegisterGameTypes();
  const int count = static_cast<int>(state.range(0));
  RunningCrowd crowd(count);
  if (!crowd.Ok()) {
    state.SkipWithError("the crowd could not be built");
    return;
  }
  PlainRun plain(crowd, crowd.GetWorld().GetTime().fixedDeltaTime);
  for (int i = 0; i < bench_run::kWarmUpFrames; ++i) {
    crowd.Frame();
    plain.Step();
  }
  TimeSideBySide(
      state, [&] { crowd.Frame(); }, [&] { plain.Step(); });
  state.counters["running"] = crowd.Running();
  state.counters["standing"] = crowd.Standing();
  state.counters["plain_standing"] = plain.Standing();
}
// A fixed number of frames: the track is made as long as the crowd needs for them.
BENCHMARK(BM_RunStepRatio)
    ->Arg(200)
    ->Arg(1000)
    ->Iterations(bench_run::kRatioFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// One run of the headless executable: its standard output and error, its exit status, and the instants
// (CLOCK_MONOTONIC seconds) at which it was started and had ended.
struct ProcessRun {
  std::string out, err;
  int status = -1;
  double startedAt = 0, endedAt = 0;
};

std::optional<ProcessRun> RunProcess(const std::vector<std::string>& args) {
  int outPipe[2], errPipe[2];
  if (pipe(outPipe) != 0) return std::nullopt;
  if (pipe(errPipe) != 0) {
    close(outPipe[0]);
    close(outPipe[1]);
    return std::nullopt;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
  for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]})
    posix_spawn_file_actions_addclose(&actions, fd);
  std::vector<char*> argv;
  std::vector<std::string> copy = args;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  ProcessRun run;
  pid_t pid = 0;
  run.startedAt = app::StartupClock::Now();
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(outPipe[1]);
  close(errPipe[1]);
  if (spawned == 0) {
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* into[2] = {&run.out, &run.err};
    std::array<char, 4096> buffer;
    for (int open = 2; open > 0;) {
      if (poll(fds, 2, -1) < 0) break;
      for (int i = 0; i < 2; ++i) {
        if (fds[i].fd < 0 || fds[i].revents == 0) continue;
        const ssize_t n = read(fds[i].fd, buffer.data(), buffer.size());
        if (n > 0) {
          into[i]->append(buffer.data(), static_cast<size_t>(n));
        } else {
          fds[i].fd = -1;
          --open;
        }
      }
    }
    waitpid(pid, &run.status, 0);
  }
  run.endedAt = app::StartupClock::Now();
  close(outPipe[0]);
  close(errPipe[0]);
  if (spawned != 0) return std::nullopt;
  return run;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// `mergecrowd sim --scene "Level 1"` as a player starts it: one whole process on a new profile, start-up,
// loading and the level. Game seconds are read from the JSON line it prints; with --timing it also says
// when its first static constructor ran, when main began, when the scene was loaded and when the frames
// ended, which splits each run's wall time (medians over the iterations, in milliseconds):
// startup_ms (process start to the play: exec and dynamic linking `link_ms`, static initialisation
// `static_init_ms`, the command line), loading_ms (profile, services, world, scene), frames_ms and
// exit_ms (the world put away, the last commit, the process's exit).
void BM_SimProcess(benchmark::State& state) {
  const std::filesystem::path profile =
      std::filesystem::temp_directory_path() / ("mc-simbench-" + std::to_string(getpid()));
  const std::vector<std::string> args{MC_BINARY_PATH,   "sim",     "--scene", "Level 1", "--profile",
                                      profile.string(), "--timing"};
  double gameSeconds = 0, wallSeconds = 0;
  std::vector<double> link, staticInit, startup, loading, frames, exit;
  for (auto _ : state) {
    std::filesystem::remove_all(profile);
    const auto run = RunProcess(args);
    if (!run) {
      state.SkipWithError("the simulator could not be started");
      return;
    }
    const double wall = run->endedAt - run->startedAt;
    const size_t at = run->out.find("\"game_seconds\":");
    const size_t timingAt = run->err.find("{\"timing\"");
    if (run->status != 0 || at == std::string::npos || timingAt == std::string::npos) {
      state.SkipWithError("the simulator failed");
      break;
    }
    const auto timing = nlohmann::json::parse(
        run->err.substr(timingAt, run->err.find('\n', timingAt) - timingAt), nullptr, false)["timing"];
    if (!timing.is_object()) {
      state.SkipWithError("the simulator's timing line could not be read");
      break;
    }
    auto instant = [&](const char* key) { return timing.value(key, 0.0); };
    const double ms = 1000.0;
    link.push_back((instant("first_constructor_at") - run->startedAt) * ms);
    staticInit.push_back((instant("main_at") - instant("first_constructor_at")) * ms);
    startup.push_back((instant("begin_at") - run->startedAt) * ms);
    loading.push_back((instant("loaded_at") - instant("begin_at")) * ms);
    frames.push_back((instant("frames_end_at") - instant("loaded_at")) * ms);
    exit.push_back((run->endedAt - instant("frames_end_at")) * ms);
    gameSeconds += std::strtod(run->out.c_str() + at + 15, nullptr);
    wallSeconds += wall;
    state.SetIterationTime(wall);
  }
  std::filesystem::remove_all(profile);
  if (wallSeconds <= 0) return;
  state.counters["game_s_per_wall_s"] = gameSeconds / wallSeconds;
  state.counters["ratio_to_500x"] = gameSeconds / wallSeconds / 500.0;
  state.counters["startup_ms"] = Median(startup);
  state.counters["link_ms"] = Median(link);
  state.counters["static_init_ms"] = Median(staticInit);
  state.counters["loading_ms"] = Median(loading);
  state.counters["frames_ms"] = Median(frames);
  state.counters["exit_ms"] = Median(exit);
}
BENCHMARK(BM_SimProcess)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
