/*
 * Both contact callbacks lead to Touch, which looks for a player unit, asks IsArmed, kills and
 * then calls AfterEffect; derived obstacles adapt the behaviour through those two virtual methods.
 */
#include "game/world/Obstacle.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/scene/GameObject.h"
#include "game/combat/CharacterBase.h"
#include "game/core/LayersAndTagsUtility.h"

CharacterBase* Obstacle::PlayerUnitOf(engine::GameObject& go) {
  const int player = LayersAndTagsUtility::Player();
  // With a negative layer index no object counts as a player.
  if (player < 0 || go.Layer() != player) return nullptr;
  return go.GetComponent<CharacterBase>();
}

void Obstacle::Touch(engine::GameObject& other) {
  CharacterBase* unit = PlayerUnitOf(other);
  if (!unit || !IsArmed()) return;
  unit->Die();
  AfterEffect();
}

void Obstacle::OnTriggerEnter(engine::Collider& other) {
  Touch(other.GetGameObject());
}

void Obstacle::OnCollisionEnter(const engine::Collision& collision) {
  if (collision.gameObject) Touch(*collision.gameObject);
}
