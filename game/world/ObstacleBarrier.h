#pragma once

#include "engine/core/AnimationCurve.h"
#include "engine/core/Math.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Transform.h"
#include "game/world/Obstacle.h"

// A kill-on-contact barrier whose part swings between two local poses, by a sine or by a timed cycle
// (rest at rot1, blend to rot2, rest, blend back). An empty curve blends linearly.
class ObstacleBarrier : public Obstacle {
 public:
  engine::Ref<engine::Transform> rotatingPart;
  engine::Vec3 rot1{0.0f};
  engine::Vec3 rot2{0.0f};
  bool useSinus = false;
  float sinusHalfPeriod = 1.0f;
  float firstWait = 0.0f;
  float timeWait1 = 0.0f;
  engine::AnimationCurve curve12;
  float time12 = 0.0f;
  float timeWait2 = 0.0f;
  engine::AnimationCurve curve21;
  float time21 = 0.0f;

  template <class F>
  static void Describe(F& f) {
    f.Field("rotatingPart", &ObstacleBarrier::rotatingPart);
    f.Field("rot1", &ObstacleBarrier::rot1);
    f.Field("rot2", &ObstacleBarrier::rot2);
    f.Field("useSinus", &ObstacleBarrier::useSinus);
    f.Field("sinusHalfPeriod", &ObstacleBarrier::sinusHalfPeriod);
    f.Field("firstWait", &ObstacleBarrier::firstWait);
    f.Field("timeWait1", &ObstacleBarrier::timeWait1);
    f.Field("curve12", &ObstacleBarrier::curve12);
    f.Field("time12", &ObstacleBarrier::time12);
    f.Field("timeWait2", &ObstacleBarrier::timeWait2);
    f.Field("curve21", &ObstacleBarrier::curve21);
    f.Field("time21", &ObstacleBarrier::time21);
  }

  // The sine's blend factor at a game time: 0.5 × sin(2 × time ÷ sinusHalfPeriod) + 0.5, clamped.
  float SinusK(double gameTime) const;

  void Start() override;

 private:
  void SetPose(const engine::Vec3& pose);
  engine::Routine Swing();
  engine::Routine Blend(engine::Vec3 from, engine::Vec3 to, const engine::AnimationCurve& curve, float time);
};
