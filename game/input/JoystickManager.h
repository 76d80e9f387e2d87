#pragma once

#include "engine/core/Math.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Joystick.h"
#include "game/core/BehaviourSingleton.h"

// Holds the on-screen joystick, which the game never shows: its parent is deactivated on the first
// frame.
class JoystickManager : public BehaviourSingleton<JoystickManager> {
 public:
  engine::Ref<engine::GameObject> joystickParent;
  engine::Ref<engine::Joystick> joystick;

  template <class F>
  static void Describe(F& f) {
    BehaviourSingleton::Describe(f);
    f.Field("joystickParent", &JoystickManager::joystickParent);
    f.Field("joystick", &JoystickManager::joystick);
  }

  engine::Joystick* Joystick() const { return joystick.Get(); }
  // (h, 0, 1) while the stick is pushed forward at all, else zero: any forward push is full forward
  // and sideways counts only while pushing forward.
  engine::Vec3 InputVector() const;

  void Start() override;
};
