/*
 * Moves the barrier's part from a routine begun in Start: Swing either follows a sine of the game
 * clock for good or repeats the timed cycle, handing each move to Blend. Both write through
 * SetPose, which does nothing while no part is set. Blend stops short of its target, so Swing sets
 * each end pose itself.
 */
#include "game/world/ObstacleBarrier.h"

#include <cmath>

#include "engine/scene/World.h"

float ObstacleBarrier::SinusK(double gameTime) const {
  // A zero divisor is answered with the midpoint, the same 0.5 the sine gives at time 0.
  if (sinusHalfPeriod == 0.0f) return 0.5f;
  return engine::math::Clamp01(0.5f * std::sin(2.0f * static_cast<float>(gameTime) / sinusHalfPeriod) + 0.5f);
}

void ObstacleBarrier::Start() {
  StartRoutine(Swing());
}

void ObstacleBarrier::SetPose(const engine::Vec3& pose) {
  if (rotatingPart) rotatingPart->SetLocalEulerAngles(pose);
}

engine::Routine ObstacleBarrier::Blend(engine::Vec3 from, engine::Vec3 to,
                                       const engine::AnimationCurve& curve, float time) {
  // With a time of 0 or less the body never runs, so the division below is never by zero.
  for (float t = 0.0f; t < time;) {
    const float x = t / time;
    const float k = engine::math::Clamp01(curve.Empty() ? x : curve.Evaluate(x));
    SetPose(from + (to - from) * k);
    co_await engine::NextFrame{};
    t += GetWorld().GetTime().deltaTime;
  }
}

engine::Routine ObstacleBarrier::Swing() {
  if (firstWait > 0.0f) co_await engine::WaitSeconds{firstWait};
  if (useSinus) {
    for (;;) {
      const float k = SinusK(GetWorld().GetTime().time);
      SetPose(rot1 + (rot2 - rot1) * k);
      co_await engine::NextFrame{};
    }
  }
  for (;;) {
    SetPose(rot1);
    if (timeWait1 > 0.0f) co_await engine::WaitSeconds{timeWait1};
    co_await StartRoutine(Blend(rot1, rot2, curve12, time12));
    SetPose(rot2);
    if (timeWait2 > 0.0f) co_await engine::WaitSeconds{timeWait2};
    co_await StartRoutine(Blend(rot2, rot1, curve21, time21));
    // a cycle whose every time is 0 still gives way to the next frame
    if (timeWait1 <= 0.0f && time12 <= 0.0f && timeWait2 <= 0.0f && time21 <= 0.0f)
      co_await engine::NextFrame{};
  }
}
