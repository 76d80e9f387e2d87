// Removing very many root objects: destroyed first to last at the end of a frame, unloaded with their
// scene, or falling due together after a delay. Each should grow linearly with the number of roots.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"

namespace {

// Three benchmarks of one shape: each iteration builds a fresh world of count roots while the
// timer is paused, because removal uses the objects up, then resumes it for the removal. Each
// reports count as N, so Complexity() can fit a growth curve across the runs of 10000, 100000 and
// 400000 roots.
class Idle : public engine::Behaviour {};

void Fill(engine::World& world, int count) {
  for (int i = 0; i < count; ++i) world.CreateObject("root")->AddComponent<Idle>();
}

void BM_DestroyRootsFirstToLast(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    engine::World world;
    Fill(world, count);
    // A copy, so the loop below stays valid whatever destroying does to the world's own list; it
    // is made before timing resumes.
    const std::vector<engine::GameObject*> roots = world.Roots();
    state.ResumeTiming();
    for (engine::GameObject* g : roots) world.Destroy(g);
    // Timed along with the calls above, since the objects go at the end of the frame.
    world.Step(1.0f / 60.0f);
  }
  state.SetComplexityN(count);
}
BENCHMARK(BM_DestroyRootsFirstToLast)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(400000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

void BM_UnloadSceneWithManyRoots(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    engine::World world;
    engine::Json scene = {{"objects", engine::Json::array()}};
    for (int i = 0; i < count; ++i) scene["objects"].push_back({{"name", "root"}});
    world.Scenes().LoadSceneFromJson(scene, "Many", engine::LoadSceneMode::Single);
    // Built before timing resumes; loading it in Single mode then replaces the full scene with
    // nothing.
    engine::Json empty = {{"objects", engine::Json::array()}};
    state.ResumeTiming();
    world.Scenes().LoadSceneFromJson(empty, "Empty", engine::LoadSceneMode::Single);
  }
  state.SetComplexityN(count);
}
BENCHMARK(BM_UnloadSceneWithManyRoots)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(400000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

void BM_DelayedDestroysFallDue(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    engine::World world;
    Fill(world, count);
    // Scheduling stays untimed. The delay of 0.01 s is shorter than the step of 1/60 s (about
    // 0.0167), so one step makes them all due.
    for (engine::GameObject* g : std::vector<engine::GameObject*>(world.Roots())) world.Destroy(g, 0.01f);
    state.ResumeTiming();
    world.Step(1.0f / 60.0f);
  }
  state.SetComplexityN(count);
}
BENCHMARK(BM_DelayedDestroysFallDue)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(400000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace

BENCHMARK_MAIN();
