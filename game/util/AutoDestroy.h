#pragma once

#include "engine/scene/Behaviour.h"

// Removes its own object sec seconds of game time after every time it is enabled.
class AutoDestroy : public engine::Behaviour {
 public:
  float sec = 1.0f;

  template <class F>
  static void Describe(F& f) {
    f.Field("sec", &AutoDestroy::sec);
  }

  void OnEnable() override;
};
