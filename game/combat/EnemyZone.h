#pragma once

#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/Behaviour.h"
#include "game/combat/Detector.h"

class CharacterBase;

// A group of enemies waiting on the track with a detector in front of it: when the crowd reaches the
// detector the zone hands its enemies to the crowd manager, once.
class EnemyZone : public engine::Behaviour {
 public:
  engine::Ref<Detector> detector;
  // The zone's enemies, collected from its descendants on creation.
  std::vector<engine::Ref<CharacterBase>> enemies;

  template <class F>
  static void Describe(F& f) {
    f.Field("detector", &EnemyZone::detector);
  }

  const std::vector<engine::Ref<CharacterBase>>& Enemies() const { return enemies; }

  // The crowd has reached the detector.
  void OnDetect();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Subscription _detect;
};
