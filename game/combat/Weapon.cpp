/*
 * Swaps the effect object under effectParent for the one a weapon tier calls for, doing nothing
 * when that effect is already shown.
 */
#include "game/combat/Weapon.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/combat/CharacterManager.h"

engine::GameObject* Weapon::CurrentEffect() const {
  if (!effectParent) return nullptr;
  // An effect being destroyed may still be attached, so it is passed over.
  for (engine::Transform* child : effectParent->Children())
    if (child->GetGameObject().IsAlive()) return &child->GetGameObject();
  return nullptr;
}

void Weapon::SetNewEffect(int effectIndex) {
  CharacterManager* manager = CharacterManager::Instance();
  if (!manager) return;
  const auto& templates = manager->WeaponEffectTemplates;
  if (effectIndex < 0 || effectIndex >= static_cast<int>(templates.size())) return;
  const engine::Template* tmpl = templates[static_cast<size_t>(effectIndex)].Get();
  engine::GameObject* current = CurrentEffect();
  // The comparison works because each new effect is given its template's exact name below.
  if (tmpl && current && current->Name() == tmpl->name) return;
  if (current) {
    // hidden at once; the object itself goes at the end of the frame
    current->SetActive(false);
    GetWorld().Destroy(current);
  }
  // Tested after the removal, so an empty slot still clears the old effect.
  if (!tmpl || !effectParent) return;
  engine::GameObject* effect = GetWorld().Instantiate(*tmpl, effectParent.Get());
  if (!effect) return;
  effect->SetName(tmpl->name);
  effect->GetTransform().SetLocalPosition(engine::Vec3(0.0f));
  effect->GetTransform().SetLocalRotation(engine::Quat(1, 0, 0, 0));
}
