#pragma once

#include <array>

// The economy's constants: prices, rewards and health and damage by tier. Every folder of the game reads
// them; `GameController` exposes them under its own name as well.
struct Economy {
  static constexpr int COST_Buy1 = 100;
  static constexpr int COST_BuyK = 100;
  static constexpr int COST_Weapon1 = 100;
  static constexpr int COST_WeaponK = 250;
  static constexpr int COST_Gold1 = 100;
  static constexpr int COST_GoldK = 250;
  static constexpr int REWARD_Kill1 = 50;
  static constexpr int REWARD_KillK = 50;
  static constexpr int REWARD_Win1 = 200;
  static constexpr int REWARD_WinK = 0;
  static constexpr int REWARD_Pickup1 = 50;
  static constexpr int REWARD_PickupK = 50;

  static constexpr std::array<int, 13> HEALTH_byTier{4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28};
  static constexpr std::array<int, 13> DAMAGE_byTier{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
};
