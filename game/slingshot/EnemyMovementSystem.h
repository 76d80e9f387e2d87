#pragma once

#include <functional>

#include "engine/anim/Animator.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Behaviour.h"
#include "game/slingshot/IState.h"

namespace Pelmora::Slingshot {

class CharacterMovementSystem;

// Drives one enemy of the slingshot mode: it walks straight ahead until a unit takes it, then fights.
class EnemyMovementSystem : public engine::Behaviour {
 public:
  engine::AssetRef<engine::Template> soulRedTemplate;
  engine::AssetRef<engine::Template> soulWhiteTemplate;
  engine::Ref<engine::Animator> animator;
  float health = 0;
  float Speed = 2;

  template <class F>
  static void Describe(F& f) {
    f.Field("soulRedTemplate", &EnemyMovementSystem::soulRedTemplate);
    f.Field("soulWhiteTemplate", &EnemyMovementSystem::soulWhiteTemplate);
    f.Field("animator", &EnemyMovementSystem::animator);
    f.Field("health", &EnemyMovementSystem::health);
    f.Field("Speed", &EnemyMovementSystem::Speed);
  }

  EnemyMovementSystem();
  ~EnemyMovementSystem() override;

  IState<EnemyMovementSystem>* CurrentSystem() const { return holder_.Current(); }
  void SetState(std::unique_ptr<IState<EnemyMovementSystem>> state) { holder_.Set(std::move(state)); }
  template <class S>
  void SetState() {
    SetState(std::make_unique<S>(*this));
  }
  // One hit of count points by attacker; the hit that finds no health left kills both (callBack then
  // runs).
  void TakeDamage(CharacterMovementSystem& attacker, float count, const std::function<void()>& callBack);

  void Awake() override;
  void Update() override;

 private:
  StateHolder<EnemyMovementSystem> holder_;
};

class EnemyMoveState final : public IState<EnemyMovementSystem> {
 public:
  using IState::IState;
  void Enter() override;
  void UpdateLogic() override;
};

class EnemyFightState final : public IState<EnemyMovementSystem> {
 public:
  using IState::IState;
  void Enter() override;
};

// Marks an enemy of the slingshot mode; it has no behaviour of its own.
class EnemyDiedState : public engine::Behaviour {
 public:
  template <class F>
  static void Describe(F&) {}
};

// Places a copy of the template at a point with no rotation (nothing when the template is unset).
void SpawnAt(engine::World& world, const engine::AssetRef<engine::Template>& tmpl, const engine::Vec3& at);

}  // namespace Pelmora::Slingshot
