// The soak: levels played in a row on one profile on disk, as a campaign plays them (the next level
// after a win, the same one after a loss). Reports, per level played, the resident memory of the
// process and the size of the profile's database, so that a leak or a growing store shows as a slope.
//   ./build/release/bench/bench_soakbench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/SimCommand.h"
#include "engine/core/Log.h"
#include "engine/platform/Profile.h"
#include "engine/platform/StoredSettings.h"

namespace {

namespace fs = std::filesystem;

double ResidentMegabytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double FileKilobytes(const fs::path& file) {
  std::error_code ec;
  double total = 0;
  for (const char* suffix : {"", "-wal", "-shm"}) {
    const auto size = fs::file_size(file.string() + suffix, ec);
    if (!ec) total += static_cast<double>(size);
  }
  return total / 1024.0;
}

void BM_Soak(benchmark::State& state) {
  const int levels = static_cast<int>(state.range(0));
  const fs::path profile = fs::temp_directory_path() / ("mc-soak-" + std::to_string(getpid()));
  // the game's information lines would bury the table; warnings and errors still show
  const engine::LogLevel logLevel = engine::Log::MinLevel();
  engine::Log::SetMinLevel(engine::LogLevel::Warning);
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(profile);
    {
      auto store = engine::StoredSettings::Open(engine::SettingsFile(profile));
      store->SetInt("IsShowTerms", 1);
      store->Commit();
    }
    const double rssStart = ResidentMegabytes();
    state.ResumeTiming();
    int won = 0, lost = 0;
    double rssAfterFirst = 0;
    for (int i = 0; i < levels; ++i) {
      app::SimOptions options;
      options.scene = "Level " + std::to_string(std::min(won % 5 + 1, 5));
      options.seed = static_cast<uint64_t>(i + 1);
      options.profileDir = profile;
      app::SimFailure failure{1, ""};
      const auto result = app::RunSim(options, &failure);
      if (!result) {
        state.SkipWithError(failure.message.c_str());
        engine::Log::SetMinLevel(logLevel);
        return;
      }
      (result->result == "win" ? won : lost) += 1;
      if (i == 0) rssAfterFirst = ResidentMegabytes();
    }
    state.counters["won"] = won;
    state.counters["lost"] = lost;
    state.counters["rss_start_MB"] = rssStart;
    state.counters["rss_after_first_MB"] = rssAfterFirst;
    state.counters["rss_end_MB"] = ResidentMegabytes();
    // growth per level after the first (which loads every asset once)
    state.counters["rss_growth_KB_per_level"] =
        levels > 1 ? (ResidentMegabytes() - rssAfterFirst) * 1024.0 / (levels - 1) : 0.0;
    state.counters["db_KB"] = FileKilobytes(engine::SettingsFile(profile));
    state.counters["levels_per_s"] = benchmark::Counter(levels, benchmark::Counter::kIsRate);
  }
  fs::remove_all(profile);
  engine::Log::SetMinLevel(logLevel);
}
BENCHMARK(BM_Soak)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
