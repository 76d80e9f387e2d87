#include "engine/anim/AnimationSystem.h"

#include <algorithm>

#include "engine/anim/AnimationPlayer.h"

namespace engine {

namespace {
// How many players ahead the pass asks for a player and for the parts it will write (their
// transforms are scattered over the heap and mostly out of the cache by the time animation runs).
constexpr size_t kPrefetchPlayerAhead = 8;
constexpr size_t kPrefetchPartsAhead = 4;
}  // namespace

AnimationSystem& AnimationSystem::Of(World& world) {
  if (auto* s = world.GetSystem<AnimationSystem>()) return *s;
  return world.AddSystem<AnimationSystem>();
}

void AnimationSystem::Add(AnimationPlayer& player) {
  if (player.system_ == this) return;
  player.system_ = this;
  player.systemSlot_ = players_.size();
  players_.push_back(&player);
}

void AnimationSystem::Remove(AnimationPlayer& player) {
  if (player.system_ != this) return;
  players_[player.systemSlot_] = nullptr;
  player.system_ = nullptr;
  dirty_ = true;
  if (!iterating_) {
    std::erase(players_, nullptr);
    for (size_t i = 0; i < players_.size(); ++i) players_[i]->systemSlot_ = i;
    dirty_ = false;
  }
}

size_t AnimationSystem::Count() const {
  return static_cast<size_t>(std::count_if(players_.begin(), players_.end(), [](auto* p) { return p; }));
}

void AnimationSystem::AfterUpdate(World& world, float dt) {
  const float unscaled = world.GetTime().unscaledDeltaTime;
  iterating_ = true;
  // players enabled during the pass start with the next frame
  const size_t n = players_.size();
  for (size_t i = 0; i < n; ++i) {
    if (i + kPrefetchPlayerAhead < n)
      if (const AnimationPlayer* ahead = players_[i + kPrefetchPlayerAhead]) ahead->Prefetch(0);
    if (i + kPrefetchPartsAhead < n)
      if (const AnimationPlayer* ahead = players_[i + kPrefetchPartsAhead]) ahead->Prefetch(1);
    AnimationPlayer* p = players_[i];
    if (!p || !p->IsAlive()) continue;
    p->Advance(p->unscaledTime ? unscaled : dt);
  }
  iterating_ = false;
  if (dirty_) {
    std::erase(players_, nullptr);
    for (size_t i = 0; i < players_.size(); ++i) players_[i]->systemSlot_ = i;
    dirty_ = false;
  }
}

}  // namespace engine
