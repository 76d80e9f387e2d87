/*
 * Makes a player unit jump on contact, whether the engine reports it as a trigger or as a
 * collision; anything PlayerUnitOf returns null for is ignored.
 */
#include "game/world/Trampoline.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "game/combat/CharacterBase.h"
#include "game/world/Obstacle.h"

void Trampoline::OnTriggerEnter(engine::Collider& other) {
  if (CharacterBase* unit = Obstacle::PlayerUnitOf(other.GetGameObject())) unit->Jump();
}

void Trampoline::OnCollisionEnter(const engine::Collision& collision) {
  if (!collision.gameObject) return;
  if (CharacterBase* unit = Obstacle::PlayerUnitOf(*collision.gameObject)) unit->Jump();
}
