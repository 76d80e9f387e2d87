/*
 * Reduces the stick to a forward drive that is either off or full.
 */
#include "game/input/JoystickManager.h"

#include <algorithm>

engine::Vec3 JoystickManager::InputVector() const {
  const engine::Joystick* stick = joystick.Get();
  if (!stick) return engine::Vec3(0.0f);
  // (0.5, 0.2) becomes (0.5, 0, 1); (0.5, -0.2) clamps to zero and drops the sideways part too.
  float v = std::clamp(stick->Vertical(), 0.0f, 1.0f);
  if (v > 0.0f) v = 1.0f;
  return {v == 0.0f ? 0.0f : stick->Horizontal(), 0.0f, v};
}

void JoystickManager::Start() {
  if (engine::GameObject* parent = joystickParent.Get()) parent->SetActive(false);
}
