#pragma once

#include <algorithm>
#include <vector>

#include "app/SimCommand.h"
#include "engine/scene/Object.h"
#include "game/GameTypes.h"
#include "game/combat/CharacterBase.h"
#include "game/combat/CharacterManager.h"
#include "game/core/GameController.h"
#include "game/world/Castle.h"

namespace app {

// Reads a level's course after every frame: when the run starts, the crowd's size, the end. It only
// reads what the game reports; it decides nothing.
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
    if (GameController::WinCoin() > 0) {
      r.result = "win";
      return true;
    }
    const bool doorBroken = Castle::IsInitiated() && Castle::Instance()->wasDestroyed;
    if (state == GameState::End && !doorBroken) {
      r.result = "lose";
      return true;
    }
    return false;
  }

 private:
  static bool Alive(const CharacterBase* unit) {
    return unit && unit->CharacterState() != CharacterState::Dead;
  }
  static int CountAlive(const std::vector<engine::Ref<CharacterBase>>& list) {
    int n = 0;
    for (const auto& ref : list) n += Alive(ref.Get());
    return n;
  }
  static int OnTrack(const CharacterManager* crowd) {
    if (!crowd) return 0;
    return CountAlive(crowd->playersInGame) + CountAlive(crowd->playersMoveAnigilate);
  }

  bool runStarted_ = false;
};

}  // namespace app
