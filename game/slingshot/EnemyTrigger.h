#pragma once

#include "engine/scene/Assets.h"
#include "engine/scene/Behaviour.h"
#include "game/slingshot/EnemyMovementSystem.h"

// The slingshot enemy's sensor against the ford: an enemy that reaches it damages it (while it stands)
// and leaves the game.
class EnemyTrigger : public engine::Behaviour {
 public:
  engine::AssetRef<engine::Template> soulVFX;

  template <class F>
  static void Describe(F& f) {
    f.Field("soulVFX", &EnemyTrigger::soulVFX);
  }

  void Awake() override;
  void OnTriggerEnter(engine::Collider& other) override;

 private:
  engine::Ref<Pelmora::Slingshot::EnemyMovementSystem> _movementSystem;
};
