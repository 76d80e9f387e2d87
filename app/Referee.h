#pragma once

#include <algorithm>

#include "app/SimCommand.h"
#include "game/combat/CharacterManager.h"
#include "game/flow/GameController.h"

namespace app {

// Reads a level's course after every frame as the game reports it: when the run starts, the crowd's
// size, and the end of the level. It only reads; it decides nothing.
class Referee {
 public:
  // True once the level is decided.
  bool AfterFrame(SimResult& r) {
    if (!GameController::IsInitiated()) return false;
    const GameState state = GameController::GameState();
    const CharacterManager* crowd = CharacterManager::IsInitiated() ? CharacterManager::Instance() : nullptr;
    if (!runStarted_ && state != GameState::Grid) {
      runStarted_ = true;
      r.gridUnits = crowd ? crowd->StartCount() : 0;
    }
    const int onTrack = OnTrack(crowd);
    r.crowdPeak = std::max(r.crowdPeak, onTrack);
    if (!runStarted_) {
      r.gridUnits = crowd ? crowd->StartCount() : 0;
      r.unitsLeft = r.gridUnits;
    } else {
      r.unitsLeft = onTrack;
    }
    switch (GameController::Result()) {
      case LevelResult::Win:
        r.result = "win";
        return true;
      case LevelResult::Lose:
        r.result = "lose";
        return true;
      case LevelResult::None:
        return false;
    }
    return false;
  }

 private:
  static int OnTrack(const CharacterManager* crowd) { return crowd ? crowd->CrowdOnTrack() : 0; }

  bool runStarted_ = false;
};

}  // namespace app
