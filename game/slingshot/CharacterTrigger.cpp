/*
 * Turns a flying unit's contact with an enemy into a blast. Awake finds the unit in the parent
 * chain, OnTriggerEnter filters the contacts, and Blast hides the unit, spawns the effects and
 * throws the caught enemies upwards. Each thrown enemy leaves the status list at once but stays
 * visible until a delayed call swaps it for a soul.
 */
#include "game/slingshot/CharacterTrigger.h"

#include <algorithm>
#include <vector>

#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Haptics.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/tween/TweenManager.h"
#include "game/slingshot/EnemyMovementSystem.h"
#include "game/slingshot/EnemyStatusSystem.h"

namespace Pelmora::Slingshot {

void CharacterTrigger::Awake() {
  characterMovementSystem = GetGameObject().GetComponentInParent<CharacterMovementSystem>();
}

void CharacterTrigger::OnTriggerEnter(engine::Collider& other) {
  CharacterMovementSystem* unit = characterMovementSystem.Get();
  // RopeShootSystem sets the Fly label at the shot and replaces it after the reload wait, so a
  // loaded or walking unit doesn't explode on touch.
  if (!unit || unit->CharacterStates() != CharacterStates::Fly) return;
  if (!other.GetGameObject().GetComponent<EnemyMovementSystem>()) return;
  Blast();
}

void CharacterTrigger::Blast() {
  engine::World& world = GetWorld();
  CharacterMovementSystem* unit = characterMovementSystem.Get();
  engine::GameObject& unitObject = unit->GetGameObject();
  const engine::Vec3 at = unitObject.GetTransform().Position();
  unitObject.SetActive(false);
  SpawnAt(world, explosionVFX, at);
  SpawnAt(world, soulWhiteTemplate, at);
  // The height is fixed at 0.25, however high in its arc the unit explodes.
  SpawnAt(world, killRediusTemplate, {at.x, 0.25f, at.z});
  const std::vector<engine::Collider*> caught = engine::Physics::OverlapSphere(world, at, BlastRadius);
  engine::HapticsService::Of(world).Heavy();
  std::vector<engine::GameObject*> flung;
  EnemyStatusSystem* status = EnemyStatusSystem::IsInitiated() ? EnemyStatusSystem::Instance() : nullptr;
  for (engine::Collider* c : caught) {
    engine::GameObject& go = c->GetGameObject();
    auto* rb = go.GetComponent<engine::Rigidbody>();
    auto* enemy = go.GetComponent<EnemyMovementSystem>();
    if (!rb || !enemy || go.GetComponent<CharacterMovementSystem>()) continue;
    if (std::find(flung.begin(), flung.end(), &go) != flung.end()) continue;  // one blast per enemy
    flung.push_back(&go);
    rb->SetUseGravity(false);
    rb->SetConstraints({});
    // EnemyMoveState still ticks during the throw; with Speed at zero its forward step is zero and
    // the impulse alone moves the body.
    enemy->Speed = 0;
    engine::Random& random = world.GetRandom();
    const float r = random.Range(-1.0f, 1.0f);
    const int k = random.Range(-1, 1);
    rb->AddForce({25.0f * r, 75.0f, 5.0f * static_cast<float>(k)}, engine::ForceMode::Impulse);
    rb->AddTorque({0.0f, 0.0f, 25.0f}, engine::ForceMode::Impulse);
    // RemoveEnemy tests for an empty list even when it erased nothing, so an enemy already taken
    // must not reach it from here.
    if (status && status->Contains(enemy)) status->RemoveEnemy(enemy);
    // The enemy may be destroyed during the second of flight, so the call holds a Ref and checks
    // it again. The soul appears where the enemy is by then.
    engine::Ref<engine::GameObject> target = &go;
    const engine::Template* soul = soulRedTemplate.Get();
    world.Tweens().DelayedCall(1.0f, [target, soul, &world] {
      engine::GameObject* e = target.Get();
      if (!e) return;
      if (soul) world.Instantiate(*soul, e->GetTransform().Position(), engine::Quat(1, 0, 0, 0));
      e->SetActive(false);
    });
  }
  // CharacterShoot checks Enabled() after its wait; without this line it would put the exploded
  // unit into MoveState.
  unit->SetEnabled(false);
  unitObject.SetActive(false);
}

}  // namespace Pelmora::Slingshot
