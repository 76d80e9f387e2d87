#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "engine/scene/Assets.h"
#include "game/core/BehaviourSingleton.h"

// Owns every unit of a level: the grid's tiers and their persistence, the running crowd, the enemies.
class CharacterManager : public BehaviourSingleton<CharacterManager> {
 public:
  // Copied for every grid unit and every castle enemy.
  engine::AssetRef<engine::Template> unitTemplate;
  // Tier looks, index = tier; weapon effects, index = weapon tier (an entry may be empty).
  std::vector<engine::AssetRef<engine::Template>> TierTemplates;
  std::vector<engine::AssetRef<engine::Template>> WeaponEffectTemplates;
  // The look of enemies and bosses.
  engine::AssetRef<engine::Material> enemyMat;
  // The object thrown in the win routine and the velocity change it gets.
  engine::Vec3 throwForce{0.0f};
  engine::AssetRef<engine::Template> throwTemplate;

  template <class F>
  static void Describe(F& f) {
    BehaviourSingleton::Describe(f);
    f.Field("unitTemplate", &CharacterManager::unitTemplate);
    f.Field("TierTemplates", &CharacterManager::TierTemplates);
    f.Field("WeaponEffectTemplates", &CharacterManager::WeaponEffectTemplates);
    f.Field("enemyMat", &CharacterManager::enemyMat);
    f.Field("throwForce", &CharacterManager::throwForce);
    f.Field("ThrowTemplate", &CharacterManager::throwTemplate);
  }

  // The highest tier and weapon tier: from the scene's lists when a crowd manager is registered.
  static int MAX_Tier() {
    return IsInitiated() ? static_cast<int>(Instance()->TierTemplates.size()) - 1 : 12;
  }
  static int MAX_WeaponTier() {
    return IsInitiated() ? static_cast<int>(Instance()->WeaponEffectTemplates.size()) - 1 : 10;
  }

  // The scene's enemy material, throw template and throw force (empty / zero without a crowd manager).
  static engine::AssetRef<engine::Material> EnemyMat() {
    CharacterManager* self = Instance();
    return self ? self->enemyMat : engine::AssetRef<engine::Material>{};
  }
  static const engine::Template* ThrowTemplate() {
    CharacterManager* self = Instance();
    return self ? self->throwTemplate.Get() : nullptr;
  }
  static engine::Vec3 ThrowForce() {
    CharacterManager* self = Instance();
    return self ? self->throwForce : engine::Vec3(0.0f);
  }

  // The crowd's forward speed (world units per second) and its share of the full speed (0 to 1), read
  // by every unit every physics step; both 0 without a registered crowd manager.
  static float Speed() { return IsInitiated() ? Instance()->_speed : 0.0f; }
  static void SetSpeed(float value) {
    if (IsInitiated()) Instance()->_speed = value;
  }
  static float SpeedK() { return IsInitiated() ? Instance()->_speedK : 0.0f; }
  static void SetSpeedK(float value) {
    if (IsInitiated()) Instance()->_speedK = value;
  }

 private:
  float _speed = 0.0f;
  float _speedK = 0.0f;
};
