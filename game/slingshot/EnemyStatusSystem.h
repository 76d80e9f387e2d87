#pragma once

#include <vector>
#include "engine/core/ClassState.h"

#include "game/core/BehaviourSingleton.h"
#include "game/slingshot/EnemyMovementSystem.h"

namespace Pelmora::Slingshot {

// The enemies of a slingshot level that no unit has taken yet and that are not blown away. When the
// last one leaves the list, the level is won three seconds later.
class EnemyStatusSystem : public BehaviourSingleton<EnemyStatusSystem> {
 public:
  // Seconds from the list becoming empty to the win.
  static constexpr float WinDelay = 3.0f;

  std::vector<engine::Ref<EnemyMovementSystem>> enemyMovementSystems;

  template <class F>
  static void Describe(F& f) {
    BehaviourSingleton::Describe(f);
    f.Field("enemyMovementSystems", &EnemyStatusSystem::enemyMovementSystems);
  }

  // Takes the enemy out of the list; starts the win countdown once, when the list becomes empty.
  void RemoveEnemy(EnemyMovementSystem* enemy);
  bool Contains(const EnemyMovementSystem* enemy) const;
  bool WinCountdownStarted() const { return winStarted_; }

  static void ResetClassState() { _instance = engine::Ref<EnemyStatusSystem>(); }
  ENGINE_CLASS_STATE(EnemyStatusSystem, &EnemyStatusSystem::ResetClassState,
                     &EnemyStatusSystem::ResetClassState);

 private:
  void WinCountdown();
  bool winStarted_ = false;
};

}  // namespace Pelmora::Slingshot
