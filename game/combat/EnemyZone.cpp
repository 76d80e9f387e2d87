/*
 * Prepares a zone's enemies on creation and passes the zone to the crowd manager when its detector
 * fires. Awake fills the list that the manager later finds in the zone it receives.
 */
#include "game/combat/EnemyZone.h"

#include "engine/scene/GameObject.h"
#include "game/combat/CharacterBase.h"
#include "game/combat/CharacterManager.h"
#include "game/combat/CharacterVisual.h"

void EnemyZone::Awake() {
  std::vector<CharacterBase*> found;
  for (engine::Transform* child : GetTransform().Children())
    child->GetGameObject().GetComponentsInChildren(found);
  const engine::AssetRef<engine::Material> enemyMat = CharacterManager::EnemyMat();
  for (CharacterBase* unit : found) {
    enemies.emplace_back(unit);
    // keeps the unit's look and applies its health, damage and weapon
    unit->SetNewTier(-1, -1);
    unit->SetCharacterState(CharacterState::EnemyWaitFight);
    // Painting comes after SetNewTier, which ties the look to its unit; a unit without a look
    // still joins the zone.
    if (unit->CharacterVisual) unit->CharacterVisual->Paint(enemyMat);
  }
}

void EnemyZone::OnEnable() {
  if (Detector* d = detector.Get()) _detect = d->Detect.Subscribe([this] { OnDetect(); });
}

void EnemyZone::OnDisable() {
  // The handler captures this, so it is released while the zone is disabled.
  _detect.Reset();
}

void EnemyZone::OnDetect() {
  // the zone fires once
  if (Detector* d = detector.Get()) d->GetGameObject().SetActive(false);
  if (CharacterManager* crowd = CharacterManager::Instance()) crowd->EnemyZoneActivate(this);
}
