#pragma once

#include "engine/scene/Behaviour.h"

// A small level of the hub scene: a few steps to take (each moves the progress bar) until it is
// won; or it is given up. The end is announced through GameC::OnLevelEnd, which the menu answers
// with the win or lose screen. The screens are found in the loaded scenes.
class HubLevel : public engine::Behaviour {
 public:
  int steps = 3;
  int coinReward = 10;
  int stars = 3;

  template <class F>
  static void Describe(F& f) {
    f.Field("steps", &HubLevel::steps);
    f.Field("coinReward", &HubLevel::coinReward);
    f.Field("stars", &HubLevel::stars);
  }

  void Start() override;
  void Step();
  void GiveUp();
  int Done() const { return done_; }
  bool Ended() const { return ended_; }

 private:
  void End(bool won);
  int done_ = 0;
  bool ended_ = false;
};
