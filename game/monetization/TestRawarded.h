#pragma once

#include "engine/scene/Behaviour.h"

// Developer test: a tap asks for a rewarded ad ("Test_Ad") and shows it when one is ready; the reward
// writes the debug line "Reward Work".
class TestRawarded : public engine::Behaviour {
 public:
  template <class F>
  static void Describe(F&) {}
  void Update() override;
};
