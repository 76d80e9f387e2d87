/*
 * Turns a player unit's first contact into one run of the bound actions, then eases the cap's y
 * scale frame by frame.
 */
#include "game/world/PhysicButton.h"

#include "engine/core/Math.h"
#include "engine/physics/Collider.h"
#include "engine/scene/World.h"
#include "game/world/Obstacle.h"

void PhysicButton::OnTriggerEnter(engine::Collider& other) {
  if (Obstacle::PlayerUnitOf(other.GetGameObject())) DoIt();
}

void PhysicButton::DoIt() {
  if (wasTriggered) return;
  // Set before the actions run, so one that calls DoIt again returns at once.
  wasTriggered = true;
  buttonActions.Invoke();
  StartRoutine(Press());
}

engine::Routine PhysicButton::Press() {
  auto setY = [this](float y) {
    if (!buttonT) return;
    engine::Vec3 s = buttonT->LocalScale();
    s.y = y;
    buttonT->SetLocalScale(s);
  };
  for (float t = 0.0f; t < animationDuration;) {
    const float x = t / animationDuration;
    const float k = engine::math::Clamp01(animationCurve.Empty() ? x : animationCurve.Evaluate(x));
    setY(engine::math::Lerp(scaleFrom, scaleTo, k));
    co_await engine::NextFrame{};
    t += GetWorld().GetTime().deltaTime;
  }
  // The loop ends before x reaches 1, or never runs for a zero duration; this lands the cap on
  // scaleTo.
  setY(scaleTo);
}
