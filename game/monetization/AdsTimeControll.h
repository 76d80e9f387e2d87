#pragma once

#include "engine/scene/Behaviour.h"

namespace Pelmora {

// Counts play time (game seconds) while switched on. Nothing in the game switches it on yet.
class AdsTimeControll : public engine::Behaviour {
 public:
  bool isOn = false;
  float playTime = 0;

  template <class F>
  static void Describe(F& f) {
    f.Field("isOn", &AdsTimeControll::isOn);
  }
  void SwitchOn(bool on) { isOn = on; }
  float PlayTime() const { return playTime; }
  void Update() override;
};

}  // namespace Pelmora
