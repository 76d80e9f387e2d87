#pragma once

#include "engine/scene/Behaviour.h"

// Reports the start of the very first level: on its first frame, while no level has been won, it
// restarts the level timer and records the level start.
class LevelLoadAnalytics : public engine::Behaviour {
 public:
  template <class F>
  static void Describe(F&) {}
  void Start() override;
};
