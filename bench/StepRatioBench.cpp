// The crowd step's two goals side by side in one run, each as ours over plain Bullet stepping the
// same bodies: the engine's physics step of a running crowd ("physics_ratio", the capsules of
// bench_physicsbench) and a frame of the run with the game logic and one physics step
// ("run_ratio", the first level's crowd of bench_simbench), at 200 and 1,000 units. Every
// iteration times the four one after the other, so that all see the same machine at the same moment.
// The twins' sanity figures: the units still standing on their floor at the end, on each side
// ("physics_standing" beside "physics_plain_standing", "run_standing" beside "run_plain_standing").
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <new>

#include "bench/PhysicsCrowd.h"
#include "bench/RunCrowd.h"

namespace {
// C++ allocations made so far (Bullet's own go through malloc and are not counted)
long long allocations = 0;
}  // namespace

// the counting replacement of the global allocation functions pairs malloc with free
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
#pragma GCC diagnostic pop

namespace {

void BM_StepRatios(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  game::RegisterGameTypes();
  const int count = static_cast<int>(state.range(0));
  bench_crowd::EngineCrowd physics(count);
  bench_crowd::PlainCrowd physicsPlain(count);
  bench_run::RunningCrowd run(count);
  if (!run.Ok()) {
    state.SkipWithError("the crowd could not be built");
    return;
  }
  bench_run::PlainRun runPlain(run, run.GetWorld().GetTime().fixedDeltaTime);
  for (int i = 0; i < bench_run::kWarmUpFrames; ++i) {
    physics.Step();
    physicsPlain.Step();
    run.Frame();
    runPlain.Step();
  }
  double t[4] = {0, 0, 0, 0};
  long long physicsAllocations = 0, runAllocations = 0;
  for (auto _ : state) {
    const long long a0 = allocations;
    const auto t0 = Clock::now();
    physics.Step();
    const auto t1 = Clock::now();
    const long long a1 = allocations;
    physicsPlain.Step();
    const auto t2 = Clock::now();
    const long long a2 = allocations;
    run.Frame();
    const auto t3 = Clock::now();
    runAllocations += allocations - a2;
    physicsAllocations += a1 - a0;
    runPlain.Step();
    const auto t4 = Clock::now();
    const std::chrono::duration<double> d[4] = {t1 - t0, t2 - t1, t3 - t2, t4 - t3};
    for (int k = 0; k < 4; ++k) t[k] += d[k].count();
    state.SetIterationTime(d[0].count() + d[2].count());
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["physics_us"] = t[0] / n * 1e6;
  state.counters["physics_plain_us"] = t[1] / n * 1e6;
  state.counters["physics_ratio"] = t[1] > 0 ? t[0] / t[1] : 0.0;
  state.counters["run_us"] = t[2] / n * 1e6;
  state.counters["run_plain_us"] = t[3] / n * 1e6;
  state.counters["run_ratio"] = t[3] > 0 ? t[2] / t[3] : 0.0;  // the goal is at most 1.3
  state.counters["running"] = run.Running();
  state.counters["physics_allocs_per_step"] = static_cast<double>(physicsAllocations) / n;
  state.counters["run_allocs_per_frame"] = static_cast<double>(runAllocations) / n;
  // the twins' sanity: bodies still on their floor at the end, ours beside plain Bullet's
  state.counters["physics_standing"] = physics.Standing();
  state.counters["physics_plain_standing"] = physicsPlain.Standing();
  state.counters["run_standing"] = run.Standing();
  state.counters["run_plain_standing"] = runPlain.Standing();
  state.counters["run_plain_bodies"] = runPlain.Bodies();
}
// A fixed number of iterations, as for BM_RunStepRatio: the tracks are as long as those frames need.
BENCHMARK(BM_StepRatios)
    ->Arg(200)
    ->Arg(1000)
    ->Iterations(bench_run::kRatioFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
