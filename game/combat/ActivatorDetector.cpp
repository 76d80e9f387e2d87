/*
 * Turns a touch by a unit on the player layer into either a remembered waiting neighbour or the
 * pick-up of the owner together with the neighbours remembered so far.
 */
#include "game/combat/ActivatorDetector.h"

#include "engine/physics/Collider.h"
#include "engine/platform/Haptics.h"
#include "engine/scene/GameObject.h"
#include "game/combat/CharacterBase.h"
#include "game/core/LayersAndTagsUtility.h"

void ActivatorDetector::OnTriggerEnter(engine::Collider& other) {
  engine::GameObject& go = other.GetGameObject();
  if (go.Layer() != LayersAndTagsUtility::Player()) return;
  CharacterBase* owner = MyCharacter.Get();
  // The owner's own body can overlap its sensor and must not set it off.
  if (owner && owner->bodyCollider.Get() == &other) return;
  CharacterBase* unit = go.GetComponent<CharacterBase>();
  if (!unit) return;
  // two waiting neighbours touching do not pick each other up
  if (unit->CharacterState() == CharacterState::WaitActivate) {
    charactersToActivate.emplace_back(unit);
    return;
  }
  Activate();
}

void ActivatorDetector::Activate() {
  engine::HapticsService::Of(GetWorld()).Vibrate();
  if (CharacterBase* owner = MyCharacter.Get()) owner->Activate();
  // Units gone since are skipped; one recorded twice joins once, as Activate acts only in
  // WaitActivate.
  for (size_t i = 0; i < charactersToActivate.size(); ++i)
    if (CharacterBase* unit = charactersToActivate[i].Get()) unit->Activate();
  GetGameObject().SetActive(false);
}
