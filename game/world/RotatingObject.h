#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"

// Turns about its own axes at rotateVector degrees per second.
class RotatingObject : public engine::Behaviour {
 public:
  engine::Vec3 rotateVector{0.0f};

  template <class F>
  static void Describe(F& f) {
    f.Field("rotateVector", &RotatingObject::rotateVector);
  }

  void Update() override;
};
