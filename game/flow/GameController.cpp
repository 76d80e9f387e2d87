/*
 * Takes one level from the grid phase through the run to its end. Start enters Grid and initiates
 * the crowd, ClickStartRun or StartRunForced enters Run, and Win or Lose enters End. Other code,
 * such as the merge grid, reaches the controller through LevelEvents, which Awake subscribes to.
 * The phase and the level's counters live in the scene's instance, while gold, the buy count and
 * the upgrade levels go through TempSaveLoad and need no instance.
 */
#include "game/flow/GameController.h"

#include <algorithm>

#include "engine/platform/Haptics.h"
#include "game/combat/CharacterManager.h"
#include "game/combat/CrowdRules.h"
#include "game/core/GameHaptics.h"
#include "game/core/LevelPhase.h"
#include "game/core/TempSaveLoad.h"
#include "game/grid/TutorAnimation.h"
#include "game/levels/SceneCustomManager.h"
#include "game/monetization/AdsHelper.h"
#include "game/monetization/AnalyticsHelper.h"
#include "game/ui/UIManager.h"
#include "game/world/CameraController.h"

namespace {
// The level's screens, when the scene has them.
UIManager* Screens() {
  return UIManager::IsInitiated() ? UIManager::Instance() : nullptr;
}
}  // namespace

::GameState GameController::GameState() {
  // Without a controller in the scene the phase reads as Grid, and SetGameState does nothing.
  GameController* self = Instance();
  return self ? self->gameState : ::GameState::Grid;
}

void GameController::SetGameState(::GameState state) {
  if (GameController* self = Instance()) self->gameState = state;
}

void GameController::Awake() {
  Economy::Use(GetWorld());
  BehaviourSingleton::Awake();
  if (_instance.Get() != this) return;  // a second controller is on its way out
  // Only the controller that holds the singleton gets this far, so a duplicate neither attaches
  // its phase nor handles the events a second time, which would pay each kill twice.
  LevelPhase::Attach(*this, gameState);
  _onEnemyDied = LevelEvents::EnemyDied.Subscribe([this] { OnEnemyDeath(); });
  _onTierMade = LevelEvents::TierMade.Subscribe([this](int tier) { CheckNewTier(tier); });
  _onWinReached = LevelEvents::WinReached.Subscribe([this] { Win(); });
  _onLossReached = LevelEvents::LossReached.Subscribe([this] { Lose(); });
}

int GameController::Gold() {
  return TempSaveLoad::Gold();
}

void GameController::SetGold(int value) {
  TempSaveLoad::SetGold(std::max(0, value));  // gold never goes below nothing
  // The event carries no value, so listeners read Gold() themselves; the new balance is stored
  // before they are called.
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

LevelResult GameController::Result() {
  GameController* self = Instance();
  return self ? self->result : LevelResult::None;
}

int GameController::GelTierForBoss() {
  return CrowdRules::CurrentBossTier();
}

int GameController::GelTierWeaponForBoss() {
  return CrowdRules::CurrentBossWeaponTier();
}

void GameController::HapticLight() {
  GameHaptics::Light();
}
void GameController::HapticMedium() {
  GameHaptics::Medium();
}

void GameController::Start() {
  GetWorld().GetTime().targetFrameRate = 60;
  engine::HapticsService::Of(GetWorld()).SetEnabled(TempSaveLoad::VibrationEnabled());
  AnalyticsHelper::Init();
  // A sling controller takes only the frame rate, haptics and analytics setup; it leaves the
  // phase, the screens and the crowd alone.
  if (isSlingController) return;
  SetGameState(::GameState::Grid);
  if (UIManager* ui = Screens()) ui->SetGrid();
  if (CharacterManager* crowd = CharacterManager::Instance()) crowd->Initiate();
  // This comes last because a forced run calls StartRun on the crowd, which has to be initiated
  // first.
  if (TutorAnimation::ShowLessonsOnLevelStart()) StartRunForced();
}

void GameController::SwitchStartRunObjects() {
  // Deactivation runs first, so an object named in both lists ends up active. Empty references are
  // skipped.
  for (auto& go : deactivatesOnStartRun)
    if (go) go->SetActive(false);
  for (auto& go : activatesOnStartRun)
    if (go) go->SetActive(true);
}

void GameController::ClickStartRun() {
  SwitchStartRunObjects();
  SetGameState(::GameState::Run);
  if (UIManager* ui = Screens()) ui->SetGame();
  if (CharacterManager* crowd = CharacterManager::Instance()) crowd->StartRun();
  // The timer reset and the start metrics belong to a run the player starts; StartRunForced does
  // neither.
  TempSaveLoad::ResetTimer();
  if (CameraController* camera = CameraController::Instance()) camera->SetGame();
  SceneCustomManager::SetMetricsStartLevelData(TempSaveLoad::LastComplitedLevel());
}

void GameController::StartRunForced() {
  SwitchStartRunObjects();
  SetGameState(::GameState::Run);
  if (UIManager* ui = Screens()) ui->SetGame();
  if (CharacterManager* crowd = CharacterManager::Instance()) crowd->StartRun();
  // Besides leaving out the timer and the metrics, the forced start differs from ClickStartRun in
  // this camera call.
  if (CameraController* camera = CameraController::Instance()) camera->SetGameForced();
}

void GameController::OnEnemyDeath() {
  // The income upgrade level sets the reward, which is then booked three times: as kill coins, in
  // the level's total and in the balance. With a reward of 5, say, two kills add 10 to each of
  // them.
  const int reward = saturating::Linear(REWARD_Kill1, REWARD_KillK, LevelUpgradeGold());
  killByLevel = saturating::Add(killByLevel, 1);
  killCoinByLevel = saturating::Add(killCoinByLevel, reward);
  goldByLevel = saturating::Add(goldByLevel, reward);
  SetGold(saturating::Add(Gold(), reward));
}

void GameController::CheckNewTier(int tier) {
  // A tier is announced only when it beats the highest one recorded. With 3 recorded, another 3
  // returns here, while a 5 is recorded and shown, after which a 4 stays silent.
  if (TempSaveLoad::LastTier() >= tier) return;
  TempSaveLoad::SetLastTier(tier);
  if (UIManager* ui = Screens()) ui->ShowNewTier(tier);
}

void GameController::Win() {
  // a level ends once: a second Win or Lose of the same scene pays and counts nothing
  if (_levelEnded) return;
  // Lose checks the same flag, so whichever outcome comes first stands.
  _levelEnded = true;
  SetGameState(::GameState::End);
  result = LevelResult::Win;
  TempSaveLoad::SetLastComplitedLevel(saturating::Add(TempSaveLoad::LastComplitedLevel(), 1));
  GameHaptics::Success();
  const int reward = saturating::Linear(REWARD_Win1, REWARD_WinK, LevelUpgradeGold());
  // The win reward is kept apart from the kill coins but also joins goldByLevel: kill coins of 10
  // and a win reward of 50 bring that total from 0 to 60. All of it is booked before SetWin, so
  // WinCoin() and GoldByLevel() are current when the screen opens.
  winByLevel = reward;
  goldByLevel = saturating::Add(goldByLevel, reward);
  SetGold(saturating::Add(Gold(), reward));
  if (UIManager* ui = Screens()) ui->SetWin();
  TempSaveLoad::SetFirstLevelComplited(true);
  SceneCustomManager::SetLevelEndMetrics("win", false);
  TempSaveLoad::SetInt(UIManager::KEY_IsShowUnitAds, 0);
}

void GameController::Lose() {
  // A loss pays no reward and leaves the count of completed levels as it was; gold already earned
  // from kills stays in the balance.
  if (_levelEnded) return;
  _levelEnded = true;
  SetGameState(::GameState::End);
  result = LevelResult::Lose;
  if (UIManager* ui = Screens()) ui->SetLose();
  GameHaptics::Failure();
  AdsHelper::ShowInterstitial();
  SceneCustomManager::SetLevelEndMetrics("lose", true);
}

void GameController::NextLevel() {
  // Win has already raised the completed-level count, so this only asks for the load.
  SceneCustomManager::LoadNextLevel();
}

void GameController::RestartLevel() {
  SceneCustomManager::Restart(0);
}

void GameController::TestGold(int value) {
  // A negative value takes gold away, and SetGold stops at zero: 100 with -150 gives 0.
  SetGold(saturating::Add(Gold(), value));
}
