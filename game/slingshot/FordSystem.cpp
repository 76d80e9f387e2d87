/*
 * Counts down the ford's life and raises the loss event once.
 */
#include "game/slingshot/FordSystem.h"

#include "game/core/LevelEvents.h"
#include "game/core/LevelPhase.h"

void FordSystem::Awake() {
  if (!Instance) Instance = this;
}

void FordSystem::GetDamage(int count) {
  // With a life of 5 and hits of 1, the fifth leaves 0 and the sixth fells the ford.
  if (fordLife <= 0) {
    if (IsShow) return;  // fallen once: the level is lost only once
    IsShow = true;
    if (LevelPhase::Owned() && LevelPhase::Current() != ::GameState::End) LevelEvents::LossReached.Invoke();
    return;
  }
  fordLife -= count;
}
