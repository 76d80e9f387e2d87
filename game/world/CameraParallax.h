#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Object.h"

namespace engine {
class Transform;
}

// Tilts the view a few degrees with the phone's gyroscope: the parent's yaw and this object's pitch.
class CameraParallax : public engine::Behaviour {
 public:
  engine::Ref<engine::Transform> m_CameraParent;
  float smoothSpeed = 5.0f;
  engine::Vec2 m_XAngleMinMax{-3.0f, 3.0f};
  engine::Vec2 m_YAngleMinMax{-3.0f, 3.0f};

  template <class F>
  static void Describe(F& f) {
    f.Field("m_CameraParent", &CameraParallax::m_CameraParent);
    f.Field("smoothSpeed", &CameraParallax::smoothSpeed);
    f.Field("m_XAngleMinMax", &CameraParallax::m_XAngleMinMax);
    f.Field("m_YAngleMinMax", &CameraParallax::m_YAngleMinMax);
  }

  void Start() override;
  void Update() override;
  // One frame of tilt, in degrees: vertical turns this object's pitch, horizontal the parent's yaw.
  void Apply(float vertical, float horizontal);
};
