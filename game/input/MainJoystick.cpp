/*
 * Looks the stick up on each call and registers the first instance to wake.
 */
#include "game/input/MainJoystick.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Joystick.h"

engine::Joystick* MainJoystick::Joystick() const {
  return GetGameObject().GetComponent<engine::Joystick>();
}

void MainJoystick::Awake() {
  if (!_instance) _instance = this;
}
