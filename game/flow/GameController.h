#pragma once

#include <vector>

#include "engine/core/Event.h"
#include "game/core/BehaviourSingleton.h"
#include "game/core/Economy.h"
#include "game/core/GameState.h"
#include "game/core/LevelEvents.h"
#include "game/core/SaturatingInt.h"

// How the level ended, as the controller reports it: set when Win or Lose takes effect.
enum class LevelResult { None, Win, Lose };

// Owns the phase of the level, starts the grid phase and the run, ends the level with a win or a loss,
// and holds the economy: prices, rewards, health and damage by tier, the boss's tier.
class GameController : public BehaviourSingleton<GameController>, public Economy {
 public:
  // Raised after every change of Gold (the level's event, under the controller's name).
  static inline engine::Event<>& GoldChanged = LevelEvents::GoldChanged;

  std::vector<engine::Ref<engine::GameObject>> deactivatesOnStartRun;
  std::vector<engine::Ref<engine::GameObject>> activatesOnStartRun;
  bool isSlingController = false;
  ::GameState gameState = ::GameState::Grid;
  int goldByLevel = 0;
  int killByLevel = 0;
  int killCoinByLevel = 0;
  int winByLevel = 0;
  LevelResult result = LevelResult::None;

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
  static int CostBuyPlayer() { return saturating::Linear(COST_Buy1, COST_BuyK, BuyCount()); }
  static int CostUpgradeWeapon() {
    return saturating::Linear(COST_Weapon1, COST_WeaponK, LevelUpgradeWeapon());
  }
  static int CostUpgradeGold() { return saturating::Linear(COST_Gold1, COST_GoldK, LevelUpgradeGold()); }
  static int GoldByLevel();
  static void SetGoldByLevel(int value);
  static int KillByLevel();
  static int KillCoinByLevel();
  static int WinCoin();
  // None while the level is being played; Win or Lose once the controller ended it.
  static LevelResult Result();

  // The boss's tier and weapon tier for the current level.
  static int GelTierForBoss();
  static int GelTierWeaponForBoss();
  static void HapticLight();
  static void HapticMedium();

  void Awake() override;
  void Start() override;
  void ClickStartRun();
  void StartRunForced();
  void OnEnemyDeath();
  void CheckNewTier(int tier);
  void Win();
  void Lose();
  void NextLevel();
  void RestartLevel();
  void TestGold(int value);

 private:
  void SwitchStartRunObjects();
  bool _levelEnded = false;
  // The requests of the folders below, while this is the scene's controller.
  engine::Subscription _onEnemyDied;
  engine::Subscription _onTierMade;
  engine::Subscription _onWinReached;
  engine::Subscription _onLossReached;
};
