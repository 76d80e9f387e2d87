#pragma once

#include <vector>

#include "engine/scene/Behaviour.h"

class CharacterBase;

// The pick-up sensor on a unit waiting on the track. A unit of the running crowd that touches it picks
// up its owner and every waiting neighbour that touched the sensor before.
class ActivatorDetector : public engine::Behaviour {
 public:
  // The unit to pick up.
  engine::Ref<CharacterBase> MyCharacter;
  // Waiting neighbours that touched this sensor; they join the crowd together with the owner.
  std::vector<engine::Ref<CharacterBase>> charactersToActivate;

  template <class F>
  static void Describe(F& f) {
    f.Field("MyCharacter", &ActivatorDetector::MyCharacter);
  }

  // Picks up the owner and the recorded neighbours, then switches the sensor off.
  void Activate();

  void OnTriggerEnter(engine::Collider& other) override;
};
