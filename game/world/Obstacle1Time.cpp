/*
 * An obstacle whose first kill sets a flag, switches its collider off and starts the turn to
 * endAngle.
 */
#include "game/world/Obstacle1Time.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

void Obstacle1Time::Awake() {
  if (!collider) collider = GetGameObject().GetComponent<engine::Collider>();
}

void Obstacle1Time::AfterEffect() {
  _struck = true;
  if (collider) collider->SetEnabled(false);
  StartRoutine(Strike());
}

engine::Routine Obstacle1Time::Strike() {
  engine::Transform& t = GetTransform();
  const engine::Vec3 start = t.LocalEulerAngles();
  for (float time = 0.0f; time < animTime;) {
    // each angle the shortest way round
    t.SetLocalEulerAngles(engine::math::LerpAngles(start, endAngle, time / animTime));
    co_await engine::NextFrame{};
    time += GetWorld().GetTime().deltaTime;
  }
  // The loop ends before the share reaches 1, so the exact end pose is set here; with animTime 0
  // this is the whole motion.
  t.SetLocalEulerAngles(endAngle);
}
