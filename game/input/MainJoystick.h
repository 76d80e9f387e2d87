#pragma once

#include "engine/core/ClassState.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Object.h"

namespace engine {
class Joystick;
}

// Marks the game's main on-screen stick: it sits beside an engine Joystick of the Dynamic type and
// registers itself as Instance on creation (the first one; a destroyed one counts as none).
class MainJoystick : public engine::Behaviour {
 public:
  static MainJoystick* Instance() { return _instance.Get(); }

  // The stick on the same object, or null.
  engine::Joystick* Joystick() const;

  template <class F>
  static void Describe(F&) {}

  void Awake() override;

 private:
  static inline engine::Ref<MainJoystick> _instance;
  static void ResetClassState() { _instance = nullptr; }
  ENGINE_CLASS_STATE(MainJoystick, &MainJoystick::ResetClassState, nullptr);
};
