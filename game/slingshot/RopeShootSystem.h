#pragma once

#include "engine/core/ClassState.h"
#include "engine/render/ParticleSystem.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Assets.h"
#include "game/core/BehaviourSingleton.h"

namespace Pelmora::Slingshot {

// Loads a unit into the slingshot, shoots it in a jumping arc at the target on release and loads the
// next one a second later.
class RopeShootSystem : public BehaviourSingleton<RopeShootSystem> {
 public:
  // Seconds from a shot to the next loaded unit (and to the shot unit's landing).
  static constexpr float ReloadDelay = 1.0f;

  engine::Ref<engine::ParticleSystem> spawnParticles;
  engine::AssetRef<engine::Template> characterTemplate;
  engine::Ref<engine::Transform> characterSpawnPoint;
  engine::Ref<engine::Transform> targetTransform;
  engine::Ref<engine::GameObject> currentCharacter;
  bool canShoot = true;

  template <class F>
  static void Describe(F& f) {
    BehaviourSingleton::Describe(f);
    f.Field("spawnParticles", &RopeShootSystem::spawnParticles);
    f.Field("characterTemplate", &RopeShootSystem::characterTemplate);
    f.Field("characterSpawnPoint", &RopeShootSystem::characterSpawnPoint);
    f.Field("targetTransform", &RopeShootSystem::targetTransform);
  }

  bool CanShoot() const { return canShoot; }

  void Start() override;
  void Update() override;
  static void ResetClassState() { _instance = engine::Ref<RopeShootSystem>(); }
  ENGINE_CLASS_STATE(RopeShootSystem, &RopeShootSystem::ResetClassState, &RopeShootSystem::ResetClassState);

 private:
  void LoadCharacter();
  engine::Routine CharacterShoot();
};

}  // namespace Pelmora::Slingshot
