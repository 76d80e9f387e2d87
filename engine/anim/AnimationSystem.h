#pragma once

#include <vector>

#include "engine/scene/World.h"

namespace engine {

class AnimationPlayer;

// Advances every enabled animation player once per frame, after the Update hooks, routines and
// tweens (so triggers and parameters set in Update take effect in the same frame) and before the
// LateUpdate hooks. Players join while active and enabled, in the order they were enabled.
class AnimationSystem : public WorldSystem {
 public:
  static constexpr SystemOrder kOrder = SystemOrder::Animation;
  // The world's animation system, added on first use.
  static AnimationSystem& Of(World& world);

  void AfterUpdate(World& world, float dt) override;

  void Add(AnimationPlayer& player);
  void Remove(AnimationPlayer& player);
  size_t Count() const;

 private:
  std::vector<AnimationPlayer*> players_;  // null where a player left during a pass
  bool iterating_ = false;
  bool dirty_ = false;
};

}  // namespace engine
