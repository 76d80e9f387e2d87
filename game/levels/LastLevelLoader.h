#pragma once

#include "engine/scene/Behaviour.h"

// In the start-up scene: opens the first level not yet won.
class LastLevelLoader : public engine::Behaviour {
 public:
  template <class F>
  static void Describe(F&) {}
  void Start() override;
};
