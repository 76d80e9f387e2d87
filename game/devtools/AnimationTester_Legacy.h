#pragma once

#include "engine/anim/ClipPlayer.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"

// Plays the default clip of a simple clip player on request.
class AnimationTester_Legacy : public engine::Behaviour {
 public:
  engine::Ref<engine::ClipPlayer> anim;
  template <class F>
  static void Describe(F& f) {
    f.Field("anim", &AnimationTester_Legacy::anim);
  }
  void Init() {
    if (!anim) anim = GetGameObject().GetComponent<engine::ClipPlayer>();
  }
  void Play() {
    Init();
    if (engine::ClipPlayer* p = anim.Get()) p->Play();
  }
};
