#pragma once

#include "engine/core/AnimationCurve.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Transform.h"
#include "engine/ui/UiEvent.h"

// A pressure plate: the first player unit on it fires its action list (bound in scene data like a
// button's click) and presses the cap down; later contacts do nothing.
class PhysicButton : public engine::Behaviour {
 public:
  engine::UiEvent<> buttonActions;
  engine::Ref<engine::Transform> buttonT;
  float scaleFrom = 1.0f;
  float scaleTo = 1.0f;
  float animationDuration = 0.0f;
  engine::AnimationCurve animationCurve;  // empty: linear
  bool wasTriggered = false;

  template <class F>
  static void Describe(F& f) {
    f.Field("buttonActions", &PhysicButton::buttonActions);
    f.Field("buttonT", &PhysicButton::buttonT);
    f.Field("scaleFrom", &PhysicButton::scaleFrom);
    f.Field("scaleTo", &PhysicButton::scaleTo);
    f.Field("animationDuration", &PhysicButton::animationDuration);
    f.Field("animationCurve", &PhysicButton::animationCurve);
    f.Field("wasTriggered", &PhysicButton::wasTriggered);
  }

  // Fires the button once.
  void DoIt();

  void OnTriggerEnter(engine::Collider& other) override;

 private:
  engine::Routine Press();
};
