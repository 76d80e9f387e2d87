#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"
#include "engine/tween/Tween.h"

// Turns its object by _rotateValue (relative, on top of other motions, full turns allowed) over
// _rotateSpeed seconds from creation; with _isLoop for ever, each turn starting where the last ended.
class ObjectRotateControl : public engine::Behaviour {
 public:
  bool _isLoop = false;
  engine::Ease _rotateEaseType = engine::Ease::Linear;
  engine::Vec3 _rotateValue{0.0f};
  float _rotateSpeed = 1.0f;
  engine::Tween _rotateSequence;

  template <class F>
  static void Describe(F& f) {
    f.Field("_isLoop", &ObjectRotateControl::_isLoop);
    f.Field("_rotateEaseType", &ObjectRotateControl::_rotateEaseType);
    f.Field("_rotateValue", &ObjectRotateControl::_rotateValue);
    f.Field("_rotateSpeed", &ObjectRotateControl::_rotateSpeed);
  }

  void Awake() override;
  void OnDestroy() override;
};
