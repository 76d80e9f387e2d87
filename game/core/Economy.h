#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ClassState.h"
#include "engine/scene/Fields.h"

namespace engine {
class Assets;
class World;
}  // namespace engine

// The economy's values as a data file, assets/economy/<name>.json; every key is optional and keeps
// its default when left out. Prices, rewards and top levels are whole numbers of at least 0; the two
// tables hold one entry per tier (13), health at least 1 and damage at least 0.
struct EconomyTable {
  static constexpr const char* kFolder = "economy";
  static constexpr size_t kTiers = 13;

  int COST_Buy1 = 100;
  int COST_BuyK = 100;
  int COST_Weapon1 = 100;
  int COST_WeaponK = 250;
  int COST_Gold1 = 100;
  int COST_GoldK = 250;
  int REWARD_Kill1 = 50;
  int REWARD_KillK = 50;
  int REWARD_Win1 = 200;
  int REWARD_WinK = 0;
  int REWARD_Pickup1 = 50;
  int REWARD_PickupK = 50;
  std::vector<int> HEALTH_byTier{4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28};
  std::vector<int> DAMAGE_byTier{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
  int MaxLevelUpgradeGold = 16;
  int MaxLevelUpgradeWeapon = 16;

  template <class F>
  static void Describe(F& f) {
    f.Field("COST_Buy1", &EconomyTable::COST_Buy1);
    f.Field("COST_BuyK", &EconomyTable::COST_BuyK);
    f.Field("COST_Weapon1", &EconomyTable::COST_Weapon1);
    f.Field("COST_WeaponK", &EconomyTable::COST_WeaponK);
    f.Field("COST_Gold1", &EconomyTable::COST_Gold1);
    f.Field("COST_GoldK", &EconomyTable::COST_GoldK);
    f.Field("REWARD_Kill1", &EconomyTable::REWARD_Kill1);
    f.Field("REWARD_KillK", &EconomyTable::REWARD_KillK);
    f.Field("REWARD_Win1", &EconomyTable::REWARD_Win1);
    f.Field("REWARD_WinK", &EconomyTable::REWARD_WinK);
    f.Field("REWARD_Pickup1", &EconomyTable::REWARD_Pickup1);
    f.Field("REWARD_PickupK", &EconomyTable::REWARD_PickupK);
    f.Field("HEALTH_byTier", &EconomyTable::HEALTH_byTier);
    f.Field("DAMAGE_byTier", &EconomyTable::DAMAGE_byTier);
    f.Field("MaxLevelUpgradeGold", &EconomyTable::MaxLevelUpgradeGold);
    f.Field("MaxLevelUpgradeWeapon", &EconomyTable::MaxLevelUpgradeWeapon);
  }

  static std::shared_ptr<EconomyTable> Load(const std::string& name, const engine::Json& doc,
                                            engine::ReadContext& ctx);
};

// The economy: prices, rewards, health and damage by tier and the upgrades' top levels. Every folder of
// the game reads these class-wide values; `GameController` exposes them under its own name as well.
// Each world starts from the defaults below and takes the values of assets/economy/Economy.json the
// first time a level object asks for them (`Use`).
struct Economy {
  static constexpr const char* kTableName = "Economy";

  static inline int COST_Buy1 = 100;
  static inline int COST_BuyK = 100;
  static inline int COST_Weapon1 = 100;
  static inline int COST_WeaponK = 250;
  static inline int COST_Gold1 = 100;
  static inline int COST_GoldK = 250;
  static inline int REWARD_Kill1 = 50;
  static inline int REWARD_KillK = 50;
  static inline int REWARD_Win1 = 200;
  static inline int REWARD_WinK = 0;
  static inline int REWARD_Pickup1 = 50;
  static inline int REWARD_PickupK = 50;
  static inline std::array<int, EconomyTable::kTiers> HEALTH_byTier{4,  6,  8,  10, 12, 14, 16,
                                                                    18, 20, 22, 24, 26, 28};
  static inline std::array<int, EconomyTable::kTiers> DAMAGE_byTier{2, 3,  4,  5,  6,  7, 8,
                                                                    9, 10, 11, 12, 13, 14};
  static inline int MaxLevelUpgradeGold = 16;
  static inline int MaxLevelUpgradeWeapon = 16;

  // Takes the values of the world's economy table once per world (later calls do nothing). A world
  // without an assets folder keeps the defaults; a table with errors is logged, naming the file, the
  // JSON path and the value, and the defaults stay.
  static void Use(engine::World& world);
  // Sets every class-wide value from a table.
  static void Apply(const EconomyTable& table);

  static void ResetClassState();
  ENGINE_CLASS_STATE(Economy, &Economy::ResetClassState, nullptr);

 private:
  static inline bool _used = false;
};
