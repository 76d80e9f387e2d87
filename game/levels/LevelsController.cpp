/*
 * Passes level numbers from the OnLevelStart event to the provider component on the same object,
 * wrapped into the provider's range. Awake finds the provider before Start subscribes, and
 * OnDestroy ends the subscription because the handler captures this.
 */
#include "game/levels/LevelsController.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "game/levels/GameC.h"

void LevelsController::Awake() {
  if (!_instance) _instance = this;
  levelProvider = GetGameObject().GetComponent<ILevelProvider>();
  if (!levelProvider) engine::Log::Warning("Провайдер не выбран! Так это не работает");
}

void LevelsController::Start() {
  onLevelStart_ = GameC::OnLevelStart.Subscribe([this](int n) { LoadLevel(n); });
}

void LevelsController::OnDestroy() {
  GameC::OnLevelStart.Unsubscribe(onLevelStart_);
}

void LevelsController::LoadLevel(int levelNumber) {
  if (!levelProvider) return;
  const int count = levelProvider->LevelsCount();
  // the counter never goes below 0 through the loop; a negative one still maps into the list
  int n = levelNumber;
  // Adding count corrects C++'s negative remainder: with 5 levels, 7 gives 2 and -1 gives 4.
  if (count > 0) n = ((levelNumber % count) + count) % count;
  levelProvider->LoadLevel(n);
}

void LevelsController::Reload() {
  if (levelProvider) levelProvider->Reload();
}
