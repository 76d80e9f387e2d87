#pragma once

#include <string>

#include "engine/scene/Behaviour.h"
#include "engine/scene/Object.h"
#include "engine/ui/Button.h"

// A stand-alone restart button: reloads the scene it was started in and discards every tween.
class CustomRestart : public engine::Behaviour {
 public:
  engine::Ref<engine::Button> restartButton;

  template <class F>
  static void Describe(F& f) {
    f.Field("restartButton", &CustomRestart::restartButton);
  }
  void Start() override;

 private:
  std::string _scene;
  engine::Subscription _restartSub;
};
