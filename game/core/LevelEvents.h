#pragma once

#include "engine/core/ClassState.h"
#include "engine/core/Event.h"

// What the folders below the level's controller tell it, and what it tells them back. The controller
// subscribes to the requests while it is the scene's controller; without one they reach nobody.
class LevelEvents {
 public:
  // Raised after every change of the gold balance.
  static inline engine::Event<> GoldChanged;
  // An enemy of the level died: the controller pays its kill gold.
  static inline engine::Event<> EnemyDied;
  // A merge made a unit of this tier: the controller checks for a new highest tier.
  static inline engine::Event<int> TierMade;
  // The level is won, or lost: the controller ends it.
  static inline engine::Event<> WinReached;
  static inline engine::Event<> LossReached;

  static void ClearClassEvents() {
    GoldChanged.Clear();
    EnemyDied.Clear();
    TierMade.Clear();
    WinReached.Clear();
    LossReached.Clear();
  }
  ENGINE_CLASS_STATE(LevelEvents, nullptr, &LevelEvents::ClearClassEvents);
};
