#pragma once

#include <vector>

#include "engine/scene/Assets.h"
#include "game/core/BehaviourSingleton.h"

// Owns every unit of a level: the grid's tiers and their persistence, the running crowd, the enemies.
class CharacterManager : public BehaviourSingleton<CharacterManager> {
 public:
  // Tier looks, index = tier; weapon effects, index = weapon tier (an entry may be empty).
  std::vector<engine::AssetRef<engine::Template>> TierTemplates;
  std::vector<engine::AssetRef<engine::Template>> WeaponEffectTemplates;

  template <class F>
  static void Describe(F& f) {
    BehaviourSingleton::Describe(f);
    f.Field("TierTemplates", &CharacterManager::TierTemplates);
    f.Field("WeaponEffectTemplates", &CharacterManager::WeaponEffectTemplates);
  }

  // The highest tier and weapon tier: from the scene's lists when a crowd manager is registered.
  static int MAX_Tier() {
    return IsInitiated() ? static_cast<int>(Instance()->TierTemplates.size()) - 1 : 12;
  }
  static int MAX_WeaponTier() {
    return IsInitiated() ? static_cast<int>(Instance()->WeaponEffectTemplates.size()) - 1 : 10;
  }
};
