#include "game/slingshot/EnemyStatusSystem.h"

#include <algorithm>

#include "engine/tween/TweenManager.h"
#include "game/core/LevelEvents.h"
#include "game/core/LevelPhase.h"
#include "game/slingshot/RopeShootSystem.h"

namespace Pelmora::Slingshot {

bool EnemyStatusSystem::Contains(const EnemyMovementSystem* enemy) const {
  return std::any_of(enemyMovementSystems.begin(), enemyMovementSystems.end(),
                     [enemy](const auto& ref) { return ref.Get() == enemy; });
}

void EnemyStatusSystem::RemoveEnemy(EnemyMovementSystem* enemy) {
  std::erase_if(enemyMovementSystems, [enemy](const auto& ref) { return ref.Get() == enemy; });
  // only live entries count: an enemy destroyed with its object is no longer in play
  const bool empty = std::none_of(enemyMovementSystems.begin(), enemyMovementSystems.end(),
                                  [](const auto& ref) { return static_cast<bool>(ref); });
  if (!empty || winStarted_) return;
  winStarted_ = true;
  GetWorld().Tweens().DelayedCall(WinDelay, [] {
    if (EnemyStatusSystem::IsInitiated()) EnemyStatusSystem::Instance()->WinCountdown();
  });
}

void EnemyStatusSystem::WinCountdown() {
  // a level already decided (the ford fell meanwhile) is not won afterwards
  if (!LevelPhase::Owned() || LevelPhase::Current() == ::GameState::End) return;
  engine::Random& random = GetWorld().GetRandom();
  for (int calls = 0; calls < random.Range(7, 14); ++calls) LevelEvents::EnemyDied.Invoke();
  if (RopeShootSystem::IsInitiated()) RopeShootSystem::Instance()->canShoot = false;
  LevelEvents::WinReached.Invoke();
}

}  // namespace Pelmora::Slingshot
