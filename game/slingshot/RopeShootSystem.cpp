/*
 * Runs the load, shoot and reload cycle. LoadCharacter creates a unit and hands it to RopeControl
 * to be pulled along, and a release in Update starts CharacterShoot, which launches the unit,
 * waits, sets it walking and loads the next. canShoot stays false during that routine, and
 * EnemyStatusSystem clears it too when the level is won.
 */
#include "game/slingshot/RopeShootSystem.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/tween/TweenManager.h"
#include "game/core/GameHaptics.h"
#include "game/slingshot/CharacterMovementSystem.h"
#include "game/slingshot/RopeControl.h"

namespace Pelmora::Slingshot {

void RopeShootSystem::Start() {
  LoadCharacter();
}

void RopeShootSystem::LoadCharacter() {
  const engine::Template* tmpl = characterTemplate.Get();
  engine::Transform* spawn = characterSpawnPoint.Get();
  if (!tmpl || !spawn) {
    engine::Log::Error("RopeShootSystem: characterTemplate or characterSpawnPoint is not set");
    return;
  }
  engine::GameObject* unit = GetWorld().Instantiate(*tmpl, spawn->Position(), spawn->Rotation());
  if (!unit) return;
  currentCharacter = unit;
  if (RopeControl* rope = RopeControl::Instance()) rope->SetObjectToTransformList(&unit->GetTransform());
}

void RopeShootSystem::Update() {
  const engine::InputState& input = GetWorld().Input();
  // Without a RopeControl, every press counts as a pull.
  const bool pulls = !RopeControl::IsInitiated() || RopeControl::Instance()->PressPulls();
  if (input.pointerDown && pulls) GameHaptics::Light();
  if (input.pointerUp && pulls && canShoot) {
    StartRoutine(CharacterShoot());
    GameHaptics::Medium();
  }
}

engine::Routine RopeShootSystem::CharacterShoot() {
  canShoot = false;
  engine::GameObject* unit = currentCharacter.Get();
  engine::Ref<CharacterMovementSystem> movement;
  // With no unit loaded, the routine still waits and then tries to load one.
  if (unit) {
    // Left in the list, the unit would be dragged by Pull in mid-flight, and the next press would
    // kill its jump tween.
    if (RopeControl::IsInitiated()) RopeControl::Instance()->RemoveObjectFromList(&unit->GetTransform());
    movement = unit->GetComponent<CharacterMovementSystem>();
    engine::Transform& t = unit->GetTransform();
    // The factor scales the position from the world origin: a target at (4, 0, 20) becomes (4.1,
    // 0, 20.5).
    const engine::Vec3 to = (targetTransform ? targetTransform->Position() : t.Position()) * 1.025f;
    engine::TweenManager& tweens = GetWorld().Tweens();
    // The jump's 1.0f matches ReloadDelay; a longer jump would still be running when MoveState
    // begins.
    tweens.Jump(t, to, 8.0f, 1, 1.0f).SetEase(engine::Ease::OutQuad);
    tweens.Rotate(t, {360.0f, 0.0f, 0.0f}, 0.75f, engine::RotateMode::Beyond360)
        .SetEase(engine::Ease::OutSine);
    if (auto* m = movement.Get()) {
      // the label first: a state that moves on at once (Move finding no enemy goes Idle) keeps its own
      m->SetCharacterStates(CharacterStates::Fly);
      m->SetState<FlyState>();
    }
  }
  currentCharacter = engine::Ref<engine::GameObject>();
  co_await engine::WaitSeconds{ReloadDelay};
  // The unit may have been destroyed during the wait, or disabled by its own blast; neither may
  // start walking.
  if (auto* m = movement.Get(); m && m->Enabled()) {
    m->SetCharacterStates(CharacterStates::Move);
    m->SetState<MoveState>();
  }
  if (auto* particles = spawnParticles.Get()) particles->Play();
  LoadCharacter();
  // Shooting opens again after loading, so the next release finds the new unit in place.
  canShoot = true;
}

}  // namespace Pelmora::Slingshot
