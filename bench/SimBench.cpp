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

// The first level with `count` units running: the starting unit and count - 1 more put into the crowd
// in rows of seven across the track, on a track made long enough that nobody reaches the end.
class RunningCrowd {
 public:
  explicit RunningCrowd(int count) : settings_(engine::StoredSettings::OpenInMemory()) {
    settings_->SetInt("IsShowTerms", 1);
    world_ = std::make_unique<engine::World>(engine::WorldConfig{app::AssetsDir(), 1});
    world_->SetSettings(settings_.get());
    world_->AddSystem<engine::SettingsCommitSystem>(*settings_);
    engine::RenderSystem::Of(*world_).SetEnabled(false);
    ok_ = world_->Scenes().LoadScene("Level 1");
    if (!ok_) return;
    if (engine::GameObject* track = world_->Find("Level/Track"))
      track->GetTransform().SetLocalScale({1, 1, 100000});
    if (engine::GameObject* finish = world_->Find("Level/Finish")) finish->SetActive(false);
    Frame();  // the new player's run starts
    for (CharacterBase* unit : world_->FindObjectsOfType<CharacterBase>())
      if (unit->CharacterState() == CharacterState::WaitActivate) world_->Destroy(&unit->GetGameObject());
    CharacterManager* crowd = CharacterManager::Instance();
    const engine::Template* unitTemplate = crowd ? crowd->unitTemplate.Get() : nullptr;
    ok_ = unitTemplate != nullptr;
    for (int i = 1; ok_ && i < count; ++i) {
      const engine::Vec3 at{-2.1f + 0.7f * static_cast<float>((i - 1) % 7), 0.0f,
                            2.0f + 0.7f * static_cast<float>((i - 1) / 7)};
      engine::GameObject* go =
          world_->Instantiate(*unitTemplate, at, engine::Quat(1, 0, 0, 0), crowd->playersPool.Get());
      CharacterBase* unit = go ? go->GetComponent<CharacterBase>() : nullptr;
      if (!unit) {
        ok_ = false;
        break;
      }
      unit->SetNewTier(0, 0);
      unit->SetCharacterState(CharacterState::Run);
      crowd->playersInGame.emplace_back(unit);
    }
    for (int i = 0; i < 60; ++i) Frame();  // everybody lands and runs at full speed
  }

  bool Ok() const { return ok_ && GameController::GameState() == GameState::Run; }
  int Running() const {
    int n = 0;
    for (const auto& ref : CharacterManager::Instance()->playersInGame)
      n += ref && ref->CharacterState() == CharacterState::Run;
    return n;
  }
  // One frame as long as the physics step: exactly one step, with the finger held down.
  void Frame() {
    world_->Input().SetPointer({360.0f, 320.0f}, true);
    world_->Step(world_->GetTime().fixedDeltaTime);
  }

 private:
  std::unique_ptr<engine::StoredSettings> settings_;
  std::unique_ptr<engine::World> world_;
  bool ok_ = false;
};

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

// The same number of capsules as RunningCrowd's units, in rows of seven on a floor, run at the units'
// speed by setting their velocity every step: what Bullet alone spends on the bodies of the run.
class PlainRun {
 public:
  PlainRun(int count, float step) : step_(step), world_(&dispatcher_, &broadphase_, &solver_, &config_) {
    world_.setGravity(btVector3(0, -9.81f, 0));
    floorShape_ = std::make_unique<btBoxShape>(btVector3(5, 0.5f, 100000));
    floor_ = std::make_unique<btCollisionObject>();
    floor_->setCollisionShape(floorShape_.get());
    floor_->getWorldTransform().setOrigin(btVector3(0, -0.5f, 0));
    floor_->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    world_.addCollisionObject(floor_.get(), btBroadphaseProxy::StaticFilter,
                              btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    unitShape_ = std::make_unique<btCapsuleShape>(0.3f, 1.2f);
    btVector3 inertia;
    unitShape_->calculateLocalInertia(1, inertia);
    for (int i = 0; i < count; ++i) {
      btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, unitShape_.get(), inertia);
      info.m_startWorldTransform.setOrigin(
          btVector3(-2.1f + 0.7f * static_cast<float>(i % 7), 0.9f, 2.0f + 0.7f * static_cast<float>(i / 7)));
      auto body = std::make_unique<btRigidBody>(info);
      body->setAngularFactor(0);
      world_.addRigidBody(body.get());
      units_.push_back(std::move(body));
    }
  }
  ~PlainRun() {
    for (auto& b : units_) world_.removeRigidBody(b.get());
    world_.removeCollisionObject(floor_.get());
  }
  void Step() {
    for (auto& b : units_) {
      b->setLinearVelocity(btVector3(0, b->getLinearVelocity().y(), 5.0f));
      b->activate();
    }
    world_.stepSimulation(step_, 0, step_);
  }

 private:
  float step_;
  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_{&config_};
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_;
  std::unique_ptr<btCollisionShape> floorShape_, unitShape_;
  std::unique_ptr<btCollisionObject> floor_;
  std::vector<std::unique_ptr<btRigidBody>> units_;
};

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
BENCHMARK(BM_RunStepRatio)->Arg(200)->Arg(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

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
