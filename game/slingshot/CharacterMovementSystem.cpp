/*
 * Drives a character through idle, flight, approach and fight as separate state objects. Update
 * ticks the holder, and the states switch one another through SetState. MoveState claims the
 * nearest enemy and walks to it, FightState hits it until Enemy() gives null, and then the unit
 * goes idle. EnemyToFight is the link the two states share.
 */
#include "game/slingshot/CharacterMovementSystem.h"

#include <limits>

#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "game/core/GameHaptics.h"
#include "game/slingshot/EnemyStatusSystem.h"

namespace Pelmora::Slingshot {

namespace {
// A missing animator is passed over, so the states also work without one.
void Trigger(const engine::Ref<engine::Animator>& animator, const char* name) {
  if (auto* a = animator.Get()) a->SetTrigger(name);
}
void SetFloat(const engine::Ref<engine::Animator>& animator, const char* name, float value) {
  if (auto* a = animator.Get()) a->SetFloat(name, value);
}
// Turns t towards a point on its own height, so that walkers stay upright.
void FacePoint(engine::Transform& t, const engine::Vec3& point) {
  const engine::Vec3 from = t.Position();
  // A point straight above or below leaves no direction to look in, hence the length check.
  const engine::Vec3 to(point.x, from.y, point.z);
  if (glm::length(to - from) > 1e-4f) t.LookAt(to);
}
}  // namespace

CharacterMovementSystem::CharacterMovementSystem() {
  holder_.Init(std::make_unique<IdleState>(*this));
}
CharacterMovementSystem::~CharacterMovementSystem() = default;

// A deactivated enemy counts as gone, just like a destroyed one.
EnemyMovementSystem* CharacterMovementSystem::Enemy() const {
  EnemyMovementSystem* e = EnemyToFight.Get();
  return e && e->GetGameObject().ActiveInHierarchy() ? e : nullptr;
}

void CharacterMovementSystem::Update() {
  holder_.Tick();
}

void IdleState::Enter() {
  movementSystem->SetCharacterStates(CharacterStates::Idle);
  Trigger(movementSystem->animator, "ToUpgrade");
}

void FlyState::Enter() {
  movementSystem->SetCharacterStates(CharacterStates::Fly);
  Trigger(movementSystem->animator, "ToJump");
}

void MoveState::Enter() {
  CharacterMovementSystem& unit = *movementSystem;
  // The body is optional, since the approach moves the transform itself.
  if (auto* rb = unit.GetGameObject().GetComponent<engine::Rigidbody>()) {
    rb_ = rb;
    rb->SetUseGravity(true);
    rb->SetFreezeRotation(true);
  }
  unit.SetCharacterStates(CharacterStates::Move);
  SetFloat(unit.animator, "SpeedK", 1.0f);
  Trigger(unit.animator, "ToRun");
  EnemyStatusSystem* status = EnemyStatusSystem::IsInitiated() ? EnemyStatusSystem::Instance() : nullptr;
  EnemyMovementSystem* nearest = nullptr;
  if (status) {
    const engine::Vec3 here = unit.GetTransform().Position();
    float best = std::numeric_limits<float>::max();
    for (const auto& ref : status->enemyMovementSystems) {
      EnemyMovementSystem* e = ref.Get();
      if (!e) continue;
      const float d = glm::length(e->GetTransform().Position() - here);
      if (d < best) {  // strictly nearer: on equal distances the earlier one stays
        best = d;
        nearest = e;
      }
    }
  }
  // Must return here: the lines below need an enemy, and status may be null.
  if (!nearest) {
    unit.SetState<IdleState>();
    return;
  }
  unit.EnemyToFight = nearest;
  // Takes the enemy off the shared list, so that the next unit searching it picks another target.
  // status is set here, because nearest can only come from its list.
  status->RemoveEnemy(nearest);
}

void MoveState::UpdateLogic() {
  CharacterMovementSystem& unit = *movementSystem;
  EnemyMovementSystem* enemy = unit.Enemy();
  if (!enemy) return;
  engine::Transform& self = unit.GetTransform();
  engine::Transform& other = enemy->GetTransform();
  FacePoint(self, other.Position());
  FacePoint(other, self.Position());
  const float dt = unit.GetWorld().GetTime().deltaTime;
  const engine::Vec3 here = self.Position();
  // Covers the fraction dt of the remaining gap, so the approach slows as it closes: at 10 units
  // and dt 0.02 the step is 0.2. The clamp stops a frame longer than a second from carrying the
  // unit past the enemy.
  self.SetPosition(here + (other.Position() - here) * std::clamp(dt, 0.0f, 1.0f));
  // Measured after the step, and both sides enter their fight states in the same frame.
  if (glm::length(other.Position() - self.Position()) <= FightDistance) {
    unit.SetState<FightState>();
    enemy->SetState<EnemyFightState>();
  }
}

void FightState::Enter() {
  CharacterMovementSystem& unit = *movementSystem;
  unit.SetCharacterStates(CharacterStates::Fight);
  SetFloat(unit.animator, "Variant", static_cast<float>(unit.GetWorld().GetRandom().Range(1, 4)));
  Trigger(unit.animator, "ToAttack");
}

void FightState::UpdateLogic() {
  CharacterMovementSystem& unit = *movementSystem;
  // Counts the world's frames, not those of this state, so the first hit can fall on the first
  // tick.
  if (unit.GetWorld().GetTime().frameCount % HitEveryFrames == 0) Hit();
  // Checked after the hit, so an enemy that the blow deactivates ends the fight in the same tick.
  if (!unit.Enemy()) unit.SetState<IdleState>();
}

void FightState::Hit() {
  CharacterMovementSystem& unit = *movementSystem;
  if (EnemyMovementSystem* enemy = unit.Enemy()) enemy->TakeDamage(unit, 1.0f, [] { GameHaptics::Light(); });
}

}  // namespace Pelmora::Slingshot
