#include "engine/scene/World.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/ClassState.h"
#include "engine/core/Log.h"
#include "engine/platform/StoredSettings.h"
#include "engine/routines/Scheduler.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Project.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Type.h"
#include "engine/tween/TweenManager.h"

// World spans several sources: this one (creation, shutdown, systems), WorldObjects.cpp (creating,
// waking, copying and finding objects), WorldDestroy.cpp (destruction) and WorldFrame.cpp (the frame).

namespace engine {

namespace {
World* gCurrent = nullptr;
}

World* World::Current() {
  return gCurrent;
}

World::World(WorldConfig config) : config_(std::move(config)), random_(config_.seed) {
  // class-wide state of the previous world does not leak into this one
  ClassStateRegistry::Get().ResetAll();
  RegisterEngineTypes();
  assets_ = std::make_unique<Assets>(config_.assetsDir);
  if (!config_.assetsDir.empty()) {
    std::vector<DataError> errors;
    project_ = Project::Load(config_.assetsDir / "project.json", errors);
    for (const auto& e : errors) Log::Error(e.ToString());
  } else {
    project_ = std::make_unique<Project>();
  }
  time_.fixedDeltaTime = project_->FixedStep();
  scheduler_ = std::make_unique<Scheduler>(*this);
  tweens_ = std::make_unique<TweenManager>();
  scenes_ = std::make_unique<SceneManager>(*this);
  previousCurrent_ = gCurrent;
  gCurrent = this;
}

World::~World() {
  shuttingDown_ = true;
  tweens_->Clear();  // no callbacks into a world that is going away
  scheduler_->Clear();
  // destroy every object, last created first; hooks still run so components can let go of systems
  while (!roots_.empty()) DestroyNow(*roots_.back());
  // no listener of this world stays on a class-wide event
  ClassStateRegistry::Get().ClearAllEvents();
  scenes_.reset();
  systems_.clear();
  // last place first; a system being destroyed already reads as absent
  for (auto it = systemSlots_.rbegin(); it != systemSlots_.rend(); ++it) it->reset();
  if (gCurrent == this) gCurrent = previousCurrent_;
}

StoredSettings& World::Settings() {
  if (settings_) return *settings_;
  if (!ownSettings_) ownSettings_ = StoredSettings::OpenInMemory();
  return *ownSettings_;
}

// ---- systems ----------------------------------------------------------------------------------

void World::PlaceSystem(std::unique_ptr<WorldSystem> system, SystemOrder place, const void* key) {
  auto& slot = systemSlots_[static_cast<size_t>(place)];
  if (slot) ReportSystemClash(place);
  system->place_ = place;
  system->key_ = key;
  slot = std::move(system);
  systems_.clear();
  for (auto& s : systemSlots_)
    if (s) systems_.push_back(s.get());
}

void World::ReportSystemClash(SystemOrder place) const {
  // two system classes declare the same place: a fault of the code, found by the first run
  Log::Error("two system classes declare the place " + std::string(SystemOrderName(place)) +
             "; give each its own line in SystemOrder.h");
  std::abort();
}

void World::ReportSystemTwice(SystemOrder place) const {
  Log::Error("the system at the place " + std::string(SystemOrderName(place)) +
             " was added twice; the first one stays");
}

}  // namespace engine
