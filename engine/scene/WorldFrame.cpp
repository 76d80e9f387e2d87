#include <algorithm>
#include <cmath>

#include "engine/core/Prefetch.h"
#include "engine/routines/Scheduler.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "engine/tween/TweenManager.h"

namespace engine {

namespace {
constexpr size_t kPrefetchBehaviourAhead = 12;
// a behaviour's own read-ahead before its fixed or frame hook, its two stages
constexpr size_t kPrefetchOwnAhead[2] = {8, 4};
}  // namespace

void World::RunPendingStarts() {
  for (size_t i = 0; i < pendingStarts_.size(); ++i) {
    Behaviour* b = pendingStarts_[i];
    // entries of destroyed behaviours are cleared when they die
    if (!b) continue;
    b->startQueued_ = false;
    if (b->started_ || !b->enabledCalled_ || b->destroyed_) continue;
    b->started_ = true;
    b->Start();
  }
  pendingStarts_.clear();
}

void World::RunBehaviours(Pass pass) {
  // behaviours created during the pass join the next one
  const uint8_t hook = pass == Pass::Fixed   ? Behaviour::kFixedHook
                       : pass == Pass::Frame ? Behaviour::kFrameHook
                                             : Behaviour::kLateHook;
  const size_t index = static_cast<size_t>(pass);
  std::vector<Behaviour*>& list = passes_[index];
  const size_t n = list.size();
  for (size_t i = 0; i < n; ++i) {
    // the behaviours of a crowd lie scattered over the heap: each is asked for some ahead
    if (i + kPrefetchBehaviourAhead < n)
      if (const Behaviour* ahead = list[i + kPrefetchBehaviourAhead]) {
        engine::Prefetch(ahead);  // the hooks' table
        engine::Prefetch(&ahead->enabledCalled_);
      }
    if (pass != Pass::Late)
      for (int stage = 0; stage < 2; ++stage)
        if (i + kPrefetchOwnAhead[stage] < n)
          if (const Behaviour* ahead = list[i + kPrefetchOwnAhead[stage]]) {
            if (pass == Pass::Fixed && (ahead->hooks_ & Behaviour::kFixedPrefetch))
              ahead->PrefetchFixedUpdate(stage);
            else if (pass == Pass::Frame && (ahead->hooks_ & Behaviour::kFramePrefetch))
              ahead->PrefetchUpdate(stage);
          }
    Behaviour* b = list[i];
    if (!b || !b->enabledCalled_ || b->destroyed_) continue;
    if (b->started_ && !(b->hooks_ & hook)) {
      // the hook is the empty one: this pass never calls it again
      DropFromPass(*b, index);
      continue;
    }
    if (!b->started_) {
      // the after-frame hook waits for the frame hook's Start; the others run a pending Start first
      if (pass == Pass::Late) continue;
      b->started_ = true;
      b->Start();
      if (!b->enabledCalled_ || b->destroyed_) continue;
    }
    switch (pass) {
      case Pass::Fixed:
        b->FixedUpdate();
        break;
      case Pass::Frame:
        b->Update();
        break;
      case Pass::Late:
        b->LateUpdate();
        break;
    }
  }
}

void World::Step(float realDeltaSeconds) {
  inFrame_ = true;
  const float dt = std::min(realDeltaSeconds, time_.maximumDeltaTime) * time_.timeScale;
  time_.unscaledDeltaTime = realDeltaSeconds;
  time_.unscaledTime += realDeltaSeconds;
  time_.deltaTime = dt;
  time_.time += dt;
  ++time_.frameCount;

  // 1. begin
  ForEachSystem([&](WorldSystem& s) { s.BeginFrame(*this); });
  RunPendingStarts();

  // 2. fixed steps
  fixedAccumulator_ += dt;
  const float step = time_.fixedDeltaTime;
  const double frameTime = time_.time;
  while (fixedAccumulator_ + 1e-9 >= step) {
    fixedAccumulator_ -= step;
    time_.inFixedStep = true;
    time_.fixedTime += step;
    time_.deltaTime = step;
    RunBehaviours(Pass::Fixed);
    ForEachSystem([&](WorldSystem& s) { s.FixedStep(*this, step); });
    scheduler_->AfterFixedStep();
    time_.inFixedStep = false;
  }
  time_.deltaTime = dt;
  time_.time = frameTime;

  // 3. frame hooks
  RunPendingStarts();
  RunBehaviours(Pass::Frame);
  scheduler_->Update();
  tweens_->Update(dt, realDeltaSeconds);
  ForEachSystem([&](WorldSystem& s) { s.AfterUpdate(*this, dt); });

  // 4. after-frame hooks, rendering
  RunBehaviours(Pass::Late);
  ForEachSystem([&](WorldSystem& s) { s.Render(*this); });

  // 5. destructions, scene changes, commits
  ProcessDestroyQueue();
  scenes_->ProcessPending();
  ProcessDestroyQueue();
  CompactBehaviours();
  ForEachSystem([&](WorldSystem& s) { s.EndFrame(*this); });
  input_.EndFrame();
  inFrame_ = false;
}

void World::Advance(float seconds, float frameSeconds) {
  const auto frames = static_cast<int64_t>(std::ceil(seconds / frameSeconds - 1e-4));
  for (int64_t i = 0; i < frames; ++i) Step(frameSeconds);
}

}  // namespace engine
