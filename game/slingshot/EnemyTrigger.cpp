/*
 * Handles an enemy's arrival at the ford: it damages the ford, leaves the status list, spawns its
 * soul effect and is switched off.
 */
#include "game/slingshot/EnemyTrigger.h"

#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/settings/SoundControll.h"
#include "game/slingshot/EnemyStatusSystem.h"
#include "game/slingshot/FordSystem.h"

using Pelmora::Slingshot::EnemyStatusSystem;

void EnemyTrigger::Awake() {
  _movementSystem = GetGameObject().GetComponent<Pelmora::Slingshot::EnemyMovementSystem>();
}

void EnemyTrigger::OnTriggerEnter(engine::Collider& other) {
  FordSystem* ford = other.GetGameObject().GetComponent<FordSystem>();
  if (!ford) return;
  if (!ford->IsShow) ford->GetDamage(1);
  // Damage comes first, so the last enemy can fell the ford and still start the win countdown
  // here; WinCountdown checks the level phase again before declaring a win.
  if (EnemyStatusSystem::IsInitiated()) EnemyStatusSystem::Instance()->RemoveEnemy(_movementSystem.Get());
  Pelmora::Slingshot::SpawnAt(GetWorld(), soulVFX, GetTransform().Position());
  GetGameObject().SetActive(false);
  Pelmora::SoundControll::PlaySound(SOUND_TYPE::DEATH);
}
