// Frame overhead of the engine loop with many behaviours that do almost nothing.
#include <benchmark/benchmark.h>

#include "engine/scene/World.h"

namespace {

// Times whole steps of a world full of spinners, and of an empty world as the baseline. Each
// benchmark builds its world once and keeps stepping it.
class Spinner : public engine::Behaviour {
 public:
  float angle = 0;
  void Update() override { angle += GetWorld().GetTime().deltaTime; }
  void FixedUpdate() override { angle -= 0.001f; }
};

void BM_FrameWithBehaviours(benchmark::State& state) {
  engine::World world;
  const auto count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i) world.CreateObject("spinner")->AddComponent<Spinner>();
  // One untimed step keeps first-frame work out of the measurement.
  world.Step(1.0f / 60.0f);
  for (auto _ : state) world.Step(1.0f / 60.0f);
  state.counters["behaviours"] = count;
  // Inverted rate: elapsed time / (count * iterations), in seconds. With 10000 behaviours, a 50 us
  // step gives 5e-9, shown as 5n.
  state.counters["ns_per_behaviour"] =
      benchmark::Counter(static_cast<double>(count),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameWithBehaviours)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_EmptyFrame(benchmark::State& state) {
  engine::World world;
  for (auto _ : state) world.Step(1.0f / 60.0f);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
