#pragma once

#include <string>

#include "engine/scene/Behaviour.h"
#include "engine/ui/Text.h"

// "Loading" with 0 to 3 dots, one more every 1 / dotsSpeed seconds of game time.
class LoadingScreen : public engine::Behaviour {
 public:
  engine::Ref<engine::Text> label;
  std::string loadingText = "Loading";
  float dotsSpeed = 1.0f;

  template <class F>
  static void Describe(F& f) {
    f.Field("label", &LoadingScreen::label);
    f.Field("loadingText", &LoadingScreen::loadingText);
    f.Field("dotsSpeed", &LoadingScreen::dotsSpeed);
  }

  void Update() override;
  static int DotCount(double seconds, float dotsSpeed);
};
