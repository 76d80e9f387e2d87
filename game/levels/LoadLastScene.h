#pragma once

#include "engine/scene/Behaviour.h"

// Adds the scene of build index 56 on top of the open scenes when created.
class LoadLastScene : public engine::Behaviour {
 public:
  static constexpr int BuildIndex = 56;
  template <class F>
  static void Describe(F&) {}
  void Awake() override;
};
