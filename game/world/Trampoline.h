#pragma once

#include "engine/scene/Behaviour.h"

// Throws every player unit that touches it into the air (the unit's jump); ready again at once.
class Trampoline : public engine::Behaviour {
 public:
  template <class F>
  static void Describe(F&) {}

  void OnTriggerEnter(engine::Collider& other) override;
  void OnCollisionEnter(const engine::Collision& collision) override;
};
