/*
 * Runs an enemy as a small state machine. Awake enters the walking state, and Update ticks the
 * holder, which lets the current state move the enemy. The fighting state adds no per-frame work,
 * so an enemy in it stops walking, and damage arrives from outside through TakeDamage.
 */
#include "game/slingshot/EnemyMovementSystem.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "game/slingshot/CharacterMovementSystem.h"

namespace Pelmora::Slingshot {

void SpawnAt(engine::World& world, const engine::AssetRef<engine::Template>& tmpl, const engine::Vec3& at) {
  if (const engine::Template* t = tmpl.Get()) world.Instantiate(*t, at, engine::Quat(1, 0, 0, 0));
}

EnemyMovementSystem::EnemyMovementSystem() = default;
EnemyMovementSystem::~EnemyMovementSystem() = default;

void EnemyMovementSystem::Awake() {
  SetState<EnemyMoveState>();
}

void EnemyMovementSystem::Update() {
  holder_.Tick();
}

void EnemyMovementSystem::TakeDamage(CharacterMovementSystem& attacker, float count,
                                     const std::function<void()>& callBack) {
  // Health is tested before the hit is subtracted, so the kill comes one hit after health runs
  // out: with health 3 and hits of 1, three hits bring it to 0 and the fourth kills.
  if (health <= 0) {
    attacker.GetGameObject().SetActive(false);
    GetGameObject().SetActive(false);
    SpawnAt(GetWorld(), soulRedTemplate, GetTransform().Position());
    SpawnAt(GetWorld(), soulWhiteTemplate, attacker.GetTransform().Position());
    if (callBack) callBack();
  }
  health -= count;
}

void EnemyMoveState::Enter() {
  if (auto* a = movementSystem->animator.Get()) {
    a->SetFloat("SpeedK", 1.0f);
    a->SetTrigger("ToRun");
  }
}

void EnemyMoveState::UpdateLogic() {
  engine::Transform& t = movementSystem->GetTransform();
  // Scaling by deltaTime keeps the pace independent of frame rate: Speed 2 over a 0.02 s frame
  // gives a step of 0.04.
  t.SetPosition(t.Position() +
                t.Forward() * (movementSystem->Speed * movementSystem->GetWorld().GetTime().deltaTime));
}

void EnemyFightState::Enter() {
  // The remainder picks one of three attacks: instance id 7 gives 1 + 7 % 3 = 2.
  if (auto* a = movementSystem->animator.Get()) {
    // the attack's look comes from the enemy itself, not from the world's random numbers: the game
    // plays the same with or without a figure to animate
    a->SetFloat("Variant", static_cast<float>(1 + movementSystem->GetGameObject().InstanceId() % 3));
    a->SetTrigger("ToAttack");
  }
}

}  // namespace Pelmora::Slingshot
