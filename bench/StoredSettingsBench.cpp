// The stored settings on the frame's path: the end-of-frame commit of a typical frame and the reads the
// game does every frame.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <string>

#include "engine/platform/StoredSettings.h"

namespace {

namespace fs = std::filesystem;

class TempStore {
 public:
  explicit TempStore(const char* name)
      : dir_(fs::temp_directory_path() / (std::string("mc_bench_") + name + "_" + std::to_string(getpid()))) {
    fs::remove_all(dir_);
    std::string error;
    store_ = engine::StoredSettings::Open(dir_ / "settings.db", &error);
    if (!store_) throw std::runtime_error(error);
  }
  ~TempStore() {
    store_.reset();
    fs::remove_all(dir_);
  }
  engine::StoredSettings& operator*() { return *store_; }

 private:
  fs::path dir_;
  std::unique_ptr<engine::StoredSettings> store_;
};

const std::array<std::string, 10> kKeys = {
    "Gold",        "LastComplitedLevel", "UnitsBought",  "MaxTier",      "SoundEnabled", "VibrationEnabled",
    "AH_GA_Level", "LevelPlayCount",     "SpeedUpgrade", "IncomeUpgrade"};

// A frame that changed 10 keys: ten writes, then the end-of-frame commit.
void BM_CommitFrameOf10Keys(benchmark::State& state) {
  TempStore store("commit");
  engine::StoredSettings& s = *store;
  for (int i = 0; i < 200; ++i) s.SetInt("Filler" + std::to_string(i), i);  // a lived-in profile
  s.Commit();
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    for (int k = 0; k < 8; ++k) s.SetInt(kKeys[k], frame + k);
    s.SetFloat(kKeys[8], static_cast<float>(frame) * 0.5f);
    s.SetString(kKeys[9], frame % 2 ? "odd" : "even");
    benchmark::DoNotOptimize(s.Commit());
  }
  state.SetItemsProcessed(state.iterations() * 10);
}
BENCHMARK(BM_CommitFrameOf10Keys);

// A frame with nothing changed: the commit must cost nothing.
void BM_CommitUnchangedFrame(benchmark::State& state) {
  TempStore store("idle");
  engine::StoredSettings& s = *store;
  for (const std::string& k : kKeys) s.SetInt(k, 1);
  s.Commit();
  for (auto _ : state) {
    for (const std::string& k : kKeys) s.SetInt(k, 1);  // same values: nothing to write
    benchmark::DoNotOptimize(s.Commit());
  }
}
BENCHMARK(BM_CommitUnchangedFrame);

// Reads of existing keys and of missing keys (defaults), as the game's getters do.
void BM_GetInt(benchmark::State& state) {
  TempStore store("read");
  engine::StoredSettings& s = *store;
  for (int i = 0; i < 200; ++i) s.SetInt("Filler" + std::to_string(i), i);
  for (size_t k = 0; k < kKeys.size(); k += 2) s.SetInt(kKeys[k], static_cast<int>(k));
  s.Commit();
  for (auto _ : state) {
    int sum = 0;
    for (const std::string& k : kKeys) sum += s.GetInt(k, 1);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kKeys.size()));
}
BENCHMARK(BM_GetInt);

}  // namespace

BENCHMARK_MAIN();
