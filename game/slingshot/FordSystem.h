#pragma once

#include "engine/core/ClassState.h"
#include "engine/scene/Behaviour.h"

// The player's side in the slingshot mode: it falls, and the level is lost, after enough enemies
// reach it.
class FordSystem : public engine::Behaviour {
 public:
  static inline engine::Ref<FordSystem> Instance;
  bool IsShow = false;
  int fordLife = 5;

  template <class F>
  static void Describe(F& f) {
    f.Field("fordLife", &FordSystem::fordLife);
  }

  // One enemy's worth of damage; with no life left the ford falls and the level is lost.
  void GetDamage(int count);

  void Awake() override;
  static void ResetClassState() { Instance = engine::Ref<FordSystem>(); }
  ENGINE_CLASS_STATE(FordSystem, &FordSystem::ResetClassState, &FordSystem::ResetClassState);
};
