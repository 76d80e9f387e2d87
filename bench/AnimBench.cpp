// The animation pass of a running crowd: `count` unit looks playing the run clip, started in
// `groups` groups one frame apart (units that joined the run together share their clip time). Each
// pass is timed alone, with the cache either warm (the pass right after the last) or cold (a large
// buffer written in between, as the physics step and the frame hooks do in a real frame).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "app/Cli.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/scene/World.h"
#include "game/GameTypes.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct Crowd {
  std::unique_ptr<engine::World> world;
  bool ok = false;

  Crowd(int count, int groups) {
    game::RegisterGameTypes();
    world = std::make_unique<engine::World>(engine::WorldConfig{app::AssetsDir(), 1});
    std::vector<engine::Animator*> animators;
    for (int i = 0; i < count; ++i) {
      engine::GameObject* go = world->InstantiateTemplate("CharacterVisual 0");
      engine::Animator* a = go ? go->GetComponent<engine::Animator>() : nullptr;
      if (!a) return;
      animators.push_back(a);
    }
    world->Step(kFrame);
    for (int g = 0; g < groups; ++g) {
      for (size_t i = static_cast<size_t>(g); i < animators.size(); i += static_cast<size_t>(groups)) {
        animators[i]->SetFloat("SpeedK", 1.0f);
        animators[i]->SetTrigger("ToRun");
      }
      world->Step(kFrame);
    }
    for (engine::Animator* a : animators)
      if (!a->IsInState("Run")) return;
    ok = true;
  }
};

void BM_AnimateCrowd(benchmark::State& state) {
  Crowd crowd(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  if (!crowd.ok) {
    state.SkipWithError("the crowd did not start running");
    return;
  }
  const bool cold = state.range(2) != 0;
  std::vector<char> evict(cold ? 64u << 20 : 0);
  engine::World& world = *crowd.world;
  engine::AnimationSystem& anim = engine::AnimationSystem::Of(world);
  char salt = 0;
  for (auto _ : state) {
    for (size_t i = 0; i < evict.size(); i += 64) evict[i] = salt;
    ++salt;
    const auto start = std::chrono::steady_clock::now();
    anim.AfterUpdate(world, kFrame);
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  benchmark::DoNotOptimize(evict.data());
  state.counters["units"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_AnimateCrowd)
    ->ArgNames({"units", "groups", "cold"})
    ->Args({1000, 1, 0})
    ->Args({1000, 1, 1})
    ->Args({1000, 16, 1})
    ->Args({200, 4, 1})
    ->Iterations(200)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
