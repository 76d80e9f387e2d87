#include "game/slingshot/FordSystem.h"

#include "game/flow/GameController.h"

void FordSystem::Awake() {
  if (!Instance) Instance = this;
}

void FordSystem::GetDamage(int count) {
  if (fordLife <= 0) {
    if (IsShow) return;  // fallen once: the level is lost only once
    IsShow = true;
    if (GameController::IsInitiated() && GameController::GameState() != ::GameState::End)
      GameController::Instance()->Lose();
    return;
  }
  fordLife -= count;
}
