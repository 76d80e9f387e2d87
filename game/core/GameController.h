#pragma once

#include <array>
#include <vector>

#include "engine/core/Event.h"
#include "game/core/BehaviourSingleton.h"
#include "game/core/GameState.h"

// Owns the phase of the level, starts the grid phase and the run, ends the level with a win or a loss,
// and holds the economy: prices, rewards, health and damage by tier, the boss's tier.
class GameController : public BehaviourSingleton<GameController> {
 public:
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
  static inline int MaxLevelUpgradeGold = 16;
  static inline int MaxLevelUpgradeWeapon = 16;

  // Raised after every change of Gold.
  static inline engine::Event<> GoldChanged;
  static void ResetClassState() {
    MaxLevelUpgradeGold = 16;
    MaxLevelUpgradeWeapon = 16;
  }
  static void ClearClassEvents() { GoldChanged.Clear(); }
  ENGINE_CLASS_STATE(GameController, &GameController::ResetClassState, &GameController::ClearClassEvents);

  std::vector<engine::Ref<engine::GameObject>> deactivatesOnStartRun;
  std::vector<engine::Ref<engine::GameObject>> activatesOnStartRun;
  bool isSlingController = false;
  ::GameState gameState = ::GameState::Grid;
  int goldByLevel = 0;
  int killByLevel = 0;
  int killCoinByLevel = 0;
  int winByLevel = 0;

  template <class F>
  static void Describe(F& f) {
    BehaviourSingleton::Describe(f);
    f.Field("deactivatesOnStartRun", &GameController::deactivatesOnStartRun);
    f.Field("activatesOnStartRun", &GameController::activatesOnStartRun);
    f.Field("isSlingController", &GameController::isSlingController);
    f.Field("gameState", &GameController::gameState);
  }

  // Class-wide properties (the phase and counters of the scene's instance; the balances of the store).
  static ::GameState GameState();
  static void SetGameState(::GameState state);
  static int Gold();
  static void SetGold(int value);
  static int BuyCount();
  static void SetBuyCount(int value);
  static int LevelUpgradeGold();
  static void SetLevelUpgradeGold(int value);
  static int LevelUpgradeWeapon();
  static void SetLevelUpgradeWeapon(int value);
  static int CostBuyPlayer() { return COST_Buy1 + COST_BuyK * BuyCount(); }
  static int CostUpgradeWeapon() { return COST_Weapon1 + COST_WeaponK * LevelUpgradeWeapon(); }
  static int CostUpgradeGold() { return COST_Gold1 + COST_GoldK * LevelUpgradeGold(); }
  static int GoldByLevel();
  static void SetGoldByLevel(int value);
  static int KillByLevel();
  static int KillCoinByLevel();
  static int WinCoin();

  // The boss's tier and weapon tier for the current level.
  static int GelTierForBoss();
  static int GelTierWeaponForBoss();
  static void HapticLight();
  static void HapticMedium();

  void Start() override;
  void ClickStartRun();
  void StartRunForced();
  void OnEnemyDeath();
  void CheckNewTier(int tier);
  void Win();
  void Lose();
  void TestGold(int value);

 private:
  void SwitchStartRunObjects();
};
