#pragma once

#include "engine/anim/Animator.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Behaviour.h"
#include "game/slingshot/CharacterStates.h"
#include "game/slingshot/IState.h"

namespace Pelmora::Slingshot {

class EnemyMovementSystem;

// Drives one shot unit of the slingshot mode: Idle in the slingshot, Fly when shot, Move towards the
// nearest enemy nobody has taken, Fight it.
class CharacterMovementSystem : public engine::Behaviour {
 public:
  engine::Ref<engine::Animator> animator;
  engine::Ref<EnemyMovementSystem> EnemyToFight;

  template <class F>
  static void Describe(F& f) {
    f.Field("animator", &CharacterMovementSystem::animator);
    f.Field("CharacterStates", &CharacterMovementSystem::states_);
  }

  CharacterMovementSystem();
  ~CharacterMovementSystem() override;

  IState<CharacterMovementSystem>* CurrentSystem() const { return holder_.Current(); }
  void SetState(std::unique_ptr<IState<CharacterMovementSystem>> state) { holder_.Set(std::move(state)); }
  template <class S>
  void SetState() {
    SetState(std::make_unique<S>(*this));
  }
  Slingshot::CharacterStates CharacterStates() const { return states_; }
  void SetCharacterStates(Slingshot::CharacterStates s) { states_ = s; }
  // The taken enemy while it is still in play (alive and active).
  EnemyMovementSystem* Enemy() const;

  void Update() override;

 private:
  StateHolder<CharacterMovementSystem> holder_;
  Slingshot::CharacterStates states_ = Slingshot::CharacterStates::Idle;
};

class IdleState final : public IState<CharacterMovementSystem> {
 public:
  using IState::IState;
  void Enter() override;
};

class FlyState final : public IState<CharacterMovementSystem> {
 public:
  using IState::IState;
  void Enter() override;
};

class MoveState final : public IState<CharacterMovementSystem> {
 public:
  // Closer than this, unit and enemy start to fight.
  static constexpr float FightDistance = 2.5f;
  using IState::IState;
  void Enter() override;
  void UpdateLogic() override;

 private:
  engine::Ref<engine::Rigidbody> rb_;
};

class FightState final : public IState<CharacterMovementSystem> {
 public:
  // A hit falls on every frame whose number is a multiple of this.
  static constexpr int HitEveryFrames = 10;
  using IState::IState;
  void Enter() override;
  void UpdateLogic() override;

 private:
  void Hit();
};

}  // namespace Pelmora::Slingshot
