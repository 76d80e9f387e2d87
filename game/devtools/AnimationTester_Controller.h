#pragma once

#include "engine/anim/Animator.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"

// Plays an animation on request: the "Play" trigger of an animation controller.
class AnimationTester_Controller : public engine::Behaviour {
 public:
  engine::Ref<engine::Animator> animator;
  template <class F>
  static void Describe(F& f) {
    f.Field("animator", &AnimationTester_Controller::animator);
  }
  void Init() {
    if (!animator) animator = GetGameObject().GetComponent<engine::Animator>();
  }
  void Play() {
    Init();
    if (engine::Animator* a = animator.Get()) a->SetTrigger("Play");
  }
};
