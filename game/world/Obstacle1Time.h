#pragma once

#include "engine/core/Math.h"
#include "engine/physics/Collider.h"
#include "engine/routines/Routine.h"
#include "game/world/Obstacle.h"

// An obstacle that strikes once: its first kill switches its collider off and swings it to endAngle,
// harmless from then on.
class Obstacle1Time : public Obstacle {
 public:
  engine::Ref<engine::Collider> collider;  // the object's own when not set
  engine::Vec3 endAngle{0.0f};             // local Euler angles after the strike
  float animTime = 0.0f;

  template <class F>
  static void Describe(F& f) {
    f.Field("collider", &Obstacle1Time::collider);
    f.Field("endAngle", &Obstacle1Time::endAngle);
    f.Field("animTime", &Obstacle1Time::animTime);
  }

  void AfterEffect() override;
  // Contacts of the same physics step as the first kill find it struck already.
  bool IsArmed() const override { return !_struck; }
  // Without a collider set in the scene, the object's own.
  void Awake() override;

 private:
  engine::Routine Strike();
  bool _struck = false;
};
