#pragma once

#include "engine/core/Event.h"
#include "engine/scene/Behaviour.h"

// A trigger volume that raises Detect when something on one of the wished layers starts touching it.
class Detector : public engine::Behaviour {
 public:
  engine::Event<> Detect;
  // The layers whose contacts count (bit n = layer n).
  int wishList = 0;

  template <class F>
  static void Describe(F& f) {
    f.Field("wishList", &Detector::wishList);
  }

  void OnTriggerEnter(engine::Collider& other) override;
};
