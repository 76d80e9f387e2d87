#pragma once

#include <string_view>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/ClassState.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Behaviour.h"
#include "game/combat/CharacterState.h"
#include "game/world/BossHealthWidget.h"
#include "game/world/Castle.h"

class ActivatorDetector;
class CharacterVisual;

// One fighter on the field: a player unit of the crowd, an enemy or the castle's boss. Holds the
// unit's state, its tier look with health, damage and weapon effect, and does attacking, dying,
// jumping, the pick-up pop and the victory throw. The crowd manager moves it; the unit reports reaching
// the finish, being picked up and dying through the class-wide events.
class CharacterBase : public engine::Behaviour {
 public:
  static constexpr std::string_view KEY_Variant = "Variant";
  static constexpr std::string_view KEY_SpeedK = "SpeedK";
  static constexpr std::string_view KEY_ToRun = "ToRun";
  static constexpr std::string_view KEY_ToJump = "ToJump";
  static constexpr std::string_view KEY_ToFall = "ToFall";
  static constexpr std::string_view KEY_ToThrow = "ToThrow";
  static constexpr std::string_view KEY_ToDance = "ToDance";
  static constexpr std::string_view KEY_ToAttack = "ToAttack";
  static constexpr std::string_view KEY_ToUpgrade = "ToUpgrade";
  static constexpr std::string_view KEY_ToDeath = "ToDeath";
  static constexpr int COUNT_Attack = 3;
  static constexpr int COUNT_Dance = 2;
  static constexpr float bossHealthX = 3.0f;
  static constexpr float bossDamageX = 2.0f;
  static constexpr float dScale = 0.045f;

  // A player unit entered a trigger volume tagged "Finish".
  static inline engine::Event<CharacterBase*> PlayerFinished;
  // A waiting player unit was picked up.
  static inline engine::Event<CharacterBase*> PlayerActivateAction;
  // Any unit died.
  static inline engine::Event<CharacterBase*> DeathAction;
  static void ClearClassEvents() {
    PlayerFinished.Clear();
    PlayerActivateAction.Clear();
    DeathAction.Clear();
  }
  ENGINE_CLASS_STATE(CharacterBase, nullptr, &CharacterBase::ClearClassEvents);

  // The pick-up sensor on a child object: on while the unit waits on the track.
  engine::Ref<::ActivatorDetector> activatorDetector;
  engine::Vec3 jumpImpulse{0.0f};
  int weaponStartTier = 0;
  // The boss's health bar (empty for every other unit).
  engine::Ref<BossHealthWidget> bossHealthWidget;
  // [0] the look of a player unit, [1] the look of an enemy.
  std::vector<engine::AssetRef<engine::Material>> _charcaterMats;
  // Painted with one of the two materials on the first frame.
  engine::Ref<engine::MeshRenderer> bodyRenderer;
  engine::Ref<engine::CapsuleCollider> bodyCollider;
  engine::Ref<engine::Rigidbody> rb;
  // The current tier look (a child object).
  engine::Ref<::CharacterVisual> CharacterVisual;
  bool IsPlayer = true;
  bool IsBoss = false;
  // Created for a grid cell: only such units get the weapon-upgrade damage bonus.
  bool IsPlayerByGrid = false;
  // Set when the unit is to attack the castle door.
  engine::Ref<Castle> CastleRef;

  float damage = 0.0f;
  bool isFly = false;
  bool isFalling = false;

  template <class F>
  static void Describe(F& f) {
    f.Field("activatorDetector", &CharacterBase::activatorDetector);
    f.Field("jumpImpulse", &CharacterBase::jumpImpulse);
    f.Field("weaponStartTier", &CharacterBase::weaponStartTier);
    f.Field("bossHealthWidget", &CharacterBase::bossHealthWidget);
    f.Field("_charcaterMats", &CharacterBase::_charcaterMats);
    f.Field("bodyRenderer", &CharacterBase::bodyRenderer);
    f.Field("bodyCollider", &CharacterBase::bodyCollider);
    f.Field("rb", &CharacterBase::rb);
    f.Field("CharacterVisual", &CharacterBase::CharacterVisual);
    f.Field("IsPlayer", &CharacterBase::IsPlayer);
    f.Field("IsBoss", &CharacterBase::IsBoss);
    f.Field("IsPlayerByGrid", &CharacterBase::IsPlayerByGrid);
  }

  CharacterBase* Opponent() const { return _opponent.Get(); }
  void SetOpponent(CharacterBase* opponent) { _opponent = opponent; }
  float Health() const { return _health; }
  // Stores the value; at 0 or below the unit dies.
  void SetHealth(float value);
  ::CharacterState CharacterState() const { return _characterState; }
  // Stores the state, then runs its entry effect (again when the state does not change).
  void SetCharacterState(::CharacterState state);
  // The lift that puts the unit's feet on a surface: half the body collider's height less its centre's.
  float StartY() const;
  // The look's tier, or -1 without a look.
  int Tier() const;
  // The look's animator (null without a look).
  engine::Animator* Animator() const;

  // Sets look, health, damage and weapon effect; -1 keeps the current tier / picks the default weapon tier.
  void SetNewTier(int tier, int weaponTier);
  // Picks up a waiting unit (only in WaitActivate).
  void Activate();
  // Enters Run after a random delay of up to half a second.
  void StartRun();
  void Jump();
  void Die();
  void Throw();
  void OnThrowEnd();
  // One hit on the opponent (the look's attack-hit animation event).
  void OnAttackHit(const engine::Vec3& position);
  // Refreshes the weapon effect to the weapon level half a second later (only for units named so).
  void UpdateEffect();
  void OnUpgrade();
  // Shows the boss bar at the unit's health, rounded up.
  void BossActivateWidget();

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void OnTriggerEnter(engine::Collider& other) override;

 protected:
  void PrefetchFixedUpdate(int stage) const override;

 private:
  void SetTrigger(std::string_view name);
  void SetFloat(std::string_view name, float value);
  void SetWeaponPointShown(bool shown);
  engine::Routine PickUpPop();
  // A dead unit stops where it fell, drops its base disc and sinks into the floor before it is removed.
  engine::Routine LieDown();

  engine::Ref<CharacterBase> _opponent;
  float _health = 0.0f;
  ::CharacterState _characterState = ::CharacterState::Unknown;
  // set every step: found in the look's controller once
  engine::Animator::FloatKey _speedKKey{KEY_SpeedK};
  // what the last FixedUpdate read on the way to the body's velocity and the animator's parameters
  // (hints only: they may belong to objects destroyed since)
  static constexpr int kPrefetchHints = 10;
  const void* _prefetchHints[kPrefetchHints] = {};
  int _prefetchHintCount = 0;
  void RecordPrefetchHints(const engine::Animator& animator);
};
