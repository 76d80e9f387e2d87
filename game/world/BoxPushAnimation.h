#pragma once

#include "engine/core/AnimationCurve.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Transform.h"

// A pumping spring: its z scale follows the curve over time (0..1 maps to min..max) and the carried
// box follows the spring's moving end. The curve's own wrap setting makes it repeat.
class SpecialBoxPushAnimation : public engine::Behaviour {
 public:
  engine::Ref<engine::Transform> stringT;
  engine::Ref<engine::Transform> pointA;
  engine::Ref<engine::Transform> pointB;
  float stringMinScale = 1.0f;
  float stringMaxScale = 1.0f;
  float period = 1.0f;
  engine::AnimationCurve animationCurve;

  template <class F>
  static void Describe(F& f) {
    f.Field("stringT", &SpecialBoxPushAnimation::stringT);
    f.Field("pointA", &SpecialBoxPushAnimation::pointA);
    f.Field("pointB", &SpecialBoxPushAnimation::pointB);
    f.Field("stringMinScale", &SpecialBoxPushAnimation::stringMinScale);
    f.Field("stringMaxScale", &SpecialBoxPushAnimation::stringMaxScale);
    f.Field("period", &SpecialBoxPushAnimation::period);
    f.Field("animationCurve", &SpecialBoxPushAnimation::animationCurve);
  }

  void Update() override;

 private:
  float _t = 0.0f;
};
