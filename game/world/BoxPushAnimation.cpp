/*
 * Scales the spring along z from elapsed time, then moves the box.
 */
#include "game/world/BoxPushAnimation.h"

#include "engine/core/Math.h"
#include "engine/scene/World.h"

void SpecialBoxPushAnimation::Update() {
  _t += GetWorld().GetTime().deltaTime;
  // A zero period would divide by zero, so scaling is skipped.
  if (stringT && period != 0.0f) {
    const float k = engine::math::Clamp01(animationCurve.Evaluate(_t / period));
    stringT->SetLocalScale({1.0f, 1.0f, engine::math::Lerp(stringMinScale, stringMaxScale, k)});
  }
  // Done after scaling, so the box gets this frame's end position.
  if (pointA && pointB) pointB->SetPosition(pointA->Position());
}
