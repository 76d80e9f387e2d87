/*
 * Drives a level from the grid phase through the run to its end, paying gold for kills and for the
 * win. The phase and the per-level counters live on the scene's instance, so without one their
 * class-wide getters answer Grid or 0 and their setters do nothing. Gold, purchases and upgrade
 * levels pass through to TempSaveLoad. Gold changes made here go through SetGold, which tells the
 * listeners.
 */
#include "game/core/GameController.h"

#include <algorithm>

#include "engine/platform/Haptics.h"
#include "game/combat/CharacterManager.h"
#include "game/core/TempSaveLoad.h"
#include "game/world/CameraController.h"

namespace {
engine::HapticsService* Haptics() {
  engine::World* world = engine::World::Current();
  return world ? &engine::HapticsService::Of(*world) : nullptr;
}
// The level being played: one more than the levels won.
int CurrentLevelNumber() {
  return saturating::Add(TempSaveLoad::LastComplitedLevel(), 1);
}
}  // namespace

::GameState GameController::GameState() {
  GameController* self = Instance();
  return self ? self->gameState : ::GameState::Grid;
}

void GameController::SetGameState(::GameState state) {
  if (GameController* self = Instance()) self->gameState = state;
}

int GameController::Gold() {
  return TempSaveLoad::Gold();
}

// The new balance is stored before the event is raised, so a listener that calls Gold() reads the
// new amount.
void GameController::SetGold(int value) {
  TempSaveLoad::SetGold(std::max(0, value));  // gold never goes below nothing
  if (GoldChanged.Count() > 0) GoldChanged.Invoke();
}

int GameController::BuyCount() {
  return TempSaveLoad::BuyCount();
}
void GameController::SetBuyCount(int value) {
  TempSaveLoad::SetBuyCount(value);
}
int GameController::LevelUpgradeGold() {
  return TempSaveLoad::LevelUpgradeGold();
}
void GameController::SetLevelUpgradeGold(int value) {
  TempSaveLoad::SetLevelUpgradeGold(value);
}
int GameController::LevelUpgradeWeapon() {
  return TempSaveLoad::LevelUpgradeWeapon();
}
void GameController::SetLevelUpgradeWeapon(int value) {
  TempSaveLoad::SetLevelUpgradeWeapon(value);
}

int GameController::GoldByLevel() {
  GameController* self = Instance();
  return self ? self->goldByLevel : 0;
}
void GameController::SetGoldByLevel(int value) {
  if (GameController* self = Instance()) self->goldByLevel = value;
}
int GameController::KillByLevel() {
  GameController* self = Instance();
  return self ? self->killByLevel : 0;
}
int GameController::KillCoinByLevel() {
  GameController* self = Instance();
  return self ? self->killCoinByLevel : 0;
}
int GameController::WinCoin() {
  GameController* self = Instance();
  return self ? self->winByLevel : 0;
}

// With 19 levels won the current level is 20, so the tier is 20 / 10 = 2; levels below 10 give 0.
int GameController::GelTierForBoss() {
  return std::min(CharacterManager::MAX_Tier(), CurrentLevelNumber() / 10);
}

// Integer division again: level 29 gives 1 and level 30 gives 2, up to MAX_WeaponTier.
int GameController::GelTierWeaponForBoss() {
  return std::min(CharacterManager::MAX_WeaponTier(), CurrentLevelNumber() / 15);
}

// The service itself stays silent while its switch (the vibration setting) is off.
void GameController::HapticLight() {
  if (auto* h = Haptics()) h->Light();
}
void GameController::HapticMedium() {
  if (auto* h = Haptics()) h->Medium();
}

void GameController::Start() {
  GetWorld().GetTime().targetFrameRate = 60;
  if (auto* h = Haptics()) h->SetEnabled(TempSaveLoad::VibrationEnabled());
  // A sling controller applies only the frame rate and the vibration switch; phase and crowd stay
  // untouched.
  if (isSlingController) return;
  SetGameState(::GameState::Grid);
  if (CharacterManager* crowd = CharacterManager::Instance()) crowd->Initiate();
  // Until a first win is stored the run starts at once; it must follow Initiate, since it calls
  // StartRun on the same crowd.
  if (!TempSaveLoad::FirstLevelComplited()) StartRunForced();
}

// Objects are switched off first, so one listed in both ends up active; empty references are
// skipped.
void GameController::SwitchStartRunObjects() {
  for (auto& go : deactivatesOnStartRun)
    if (go) go->SetActive(false);
  for (auto& go : activatesOnStartRun)
    if (go) go->SetActive(true);
}

void GameController::ClickStartRun() {
  SwitchStartRunObjects();
  // The phase changes before the crowd starts, so code reached from StartRun already reads Run.
  SetGameState(::GameState::Run);
  if (CharacterManager* crowd = CharacterManager::Instance()) crowd->StartRun();
  TempSaveLoad::ResetTimer();
  if (CameraController* camera = CameraController::Instance()) camera->SetGame();
}

// Differs from ClickStartRun in leaving the level timer alone and in calling the camera's
// SetGameForced.
void GameController::StartRunForced() {
  SwitchStartRunObjects();
  SetGameState(::GameState::Run);
  if (CharacterManager* crowd = CharacterManager::Instance()) crowd->StartRun();
  if (CameraController* camera = CameraController::Instance()) camera->SetGameForced();
}

void GameController::OnEnemyDeath() {
  // At gold upgrade level 2 a kill pays 50 + 50 * 2 = 150.
  const int reward = saturating::Linear(REWARD_Kill1, REWARD_KillK, LevelUpgradeGold());
  killByLevel = saturating::Add(killByLevel, 1);
  killCoinByLevel = saturating::Add(killCoinByLevel, reward);
  goldByLevel = saturating::Add(goldByLevel, reward);
  SetGold(saturating::Add(Gold(), reward));
}

void GameController::CheckNewTier(int tier) {
  if (TempSaveLoad::LastTier() < tier) TempSaveLoad::SetLastTier(tier);
}

void GameController::Win() {
  SetGameState(::GameState::End);
  // CurrentLevelNumber counts from this value, so from here on the boss tiers are those of the
  // next level.
  TempSaveLoad::SetLastComplitedLevel(saturating::Add(TempSaveLoad::LastComplitedLevel(), 1));
  if (auto* h = Haptics()) h->Success();
  // REWARD_WinK is 0, so a win pays 200 at every upgrade level.
  const int reward = saturating::Linear(REWARD_Win1, REWARD_WinK, LevelUpgradeGold());
  winByLevel = reward;
  goldByLevel = saturating::Add(goldByLevel, reward);
  SetGold(saturating::Add(Gold(), reward));
  TempSaveLoad::SetFirstLevelComplited(true);
  TempSaveLoad::SetInt("IsShowUnitAds", 0);
}

void GameController::Lose() {
  SetGameState(::GameState::End);
  if (auto* h = Haptics()) h->Failure();
}

void GameController::TestGold(int value) {
  SetGold(saturating::Add(Gold(), value));
}
