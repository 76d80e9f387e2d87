/*
 * Holds two references filled through Describe, an animator and the controller it is to use, and
 * joins them in Start; without an animator Start does nothing.
 */
#pragma once

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Behaviour.h"

// Gives a model another animation controller on its first frame.
class AnimationOverrideSystem : public engine::Behaviour {
 public:
  engine::AssetRef<engine::AnimatorController> overrideController;
  engine::Ref<engine::Animator> animator;

  template <class F>
  static void Describe(F& f) {
    f.Field("overrideController", &AnimationOverrideSystem::overrideController);
    f.Field("animator", &AnimationOverrideSystem::animator);
  }

  void Start() override;
};
