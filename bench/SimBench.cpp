// The simulator: how many game seconds of a level it plays per wall second (the first level with a
// new player's single unit, and the longest level with a two-unit grid), and what one frame with one
// physics step of the run costs with 50, 200 and 1,000 running units; and every level of the campaign with
// the ratio to the goal of 500 game seconds per wall second ("ratio_to_500x", above 1 meets it).
// BM_SimProcess runs `mergecrowd sim --scene "Level 1"` as a whole process (start-up and loading
// included); BM_RunStepRatio sets a frame of the run beside plain Bullet stepping the same bodies.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/Cli.h"
#include "app/SimCommand.h"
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
}
BENCHMARK(BM_RunStep)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);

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
  PlainRun plain(count, 1.0f / 50.0f);
  for (int i = 0; i < 60; ++i) plain.Step();
  TimeSideBySide(
      state, [&] { crowd.Frame(); }, [&] { plain.Step(); });
  state.counters["running"] = crowd.Running();
}
// A fixed number of frames: the plain twin's capsules slowly sink into the very long floor box and drop
// off it (as Bullet's precision fades over 100 km), so its step gets cheaper the longer it runs.
BENCHMARK(BM_RunStepRatio)
    ->Arg(200)
    ->Arg(1000)
    ->Iterations(bench_run::kRatioFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// `mergecrowd sim --scene "Level 1"` as a player starts it: one whole process on a new profile, start-up,
// loading and the level. Game seconds are read from the JSON line it prints.
void BM_SimProcess(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const std::filesystem::path profile =
      std::filesystem::temp_directory_path() / ("mc-simbench-" + std::to_string(getpid()));
  const std::string command = std::string("'") + MC_BINARY_PATH + "' sim --scene 'Level 1' --profile '" +
                              profile.string() + "' 2>/dev/null";
  double gameSeconds = 0, wallSeconds = 0;
  for (auto _ : state) {
    std::filesystem::remove_all(profile);
    const auto t0 = Clock::now();
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
      state.SkipWithError("the simulator could not be started");
      return;
    }
    std::string output;
    std::array<char, 4096> buffer;
    while (const size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) output.append(buffer.data(), n);
    const int status = pclose(pipe);
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    const size_t at = output.find("\"game_seconds\":");
    if (status != 0 || at == std::string::npos) {
      state.SkipWithError("the simulator failed");
      break;
    }
    gameSeconds += std::strtod(output.c_str() + at + 15, nullptr);
    wallSeconds += wall;
    state.SetIterationTime(wall);
  }
  std::filesystem::remove_all(profile);
  if (wallSeconds <= 0) return;
  state.counters["game_s_per_wall_s"] = gameSeconds / wallSeconds;
  state.counters["ratio_to_500x"] = gameSeconds / wallSeconds / 500.0;
}
BENCHMARK(BM_SimProcess)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
