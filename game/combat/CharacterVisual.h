#pragma once

#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Event.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Transform.h"

class CharacterBase;
class Weapon;

// The exchangeable look of one tier: its parts, the hand that holds the weapon and thrown objects, and
// the handlers of the animation events its clips raise.
class CharacterVisual : public engine::Behaviour {
 public:
  static constexpr const char* EVENT_AttackHit = "Animation_AttackHit";
  static constexpr const char* EVENT_DanceStart = "Animation_DanceStart";
  static constexpr const char* EVENT_PreThrow = "Animation_PreThrow";
  static constexpr const char* EVENT_Throw = "Animation_Throw";
  static constexpr const char* EVENT_ThrowEnd = "Animation_ThrowEnd";
  static constexpr const char* EVENT_Step = "Animation_Step";
  // Angular velocity of a thrown object, radians per second.
  static constexpr engine::Vec3 kThrowSpin{-10.0f, 0.0f, 0.0f};

  // How far ahead (in seconds of the owner's velocity) a step effect is placed.
  float particleStepOffsetK = 0.1f;
  int Tier = 0;
  // The hand: thrown objects are attached here; hidden while dancing.
  engine::Ref<engine::Transform> WeaponPoint;
  engine::Ref<engine::Animator> animator;
  engine::Ref<engine::Transform> stepEffectPoint;
  engine::Ref<engine::Transform> attackEffectPoint;
  // When set, the step event, or the attack-hit event, is ignored by this look.
  bool mustStepfVFX = false;
  bool mustAttackVFX = false;
  // Repainted with the enemy material for enemies and bosses.
  std::vector<engine::Ref<engine::MeshRenderer>> Renderers;
  engine::Ref<::Weapon> Weapon;
  // The owning unit (set by its SetNewTier).
  engine::Ref<::CharacterBase> CharacterBase;

  template <class F>
  static void Describe(F& f) {
    f.Field("particleStepOffsetK", &CharacterVisual::particleStepOffsetK);
    f.Field("Tier", &CharacterVisual::Tier);
    f.Field("WeaponPoint", &CharacterVisual::WeaponPoint);
    f.Field("animator", &CharacterVisual::animator);
    f.Field("stepEffectPoint", &CharacterVisual::stepEffectPoint);
    f.Field("attackEffectPoint", &CharacterVisual::attackEffectPoint);
    f.Field("mustStepfVFX", &CharacterVisual::mustStepfVFX);
    f.Field("mustAttackVFX", &CharacterVisual::mustAttackVFX);
    f.Field("Renderers", &CharacterVisual::Renderers);
    f.Field("Weapon", &CharacterVisual::Weapon);
    f.Field("CharacterBase", &CharacterVisual::CharacterBase);
  }

  // Paints every renderer of Renderers with the material (every slot).
  void Paint(const engine::AssetRef<engine::Material>& material);

  // Animation events.
  void Animation_AttackHit();
  void Animation_DanceStart() {}
  void Animation_PreThrow();
  void Animation_Throw();
  void Animation_ThrowEnd();
  void Animation_Step();

  void OnEnable() override;
  void OnDisable() override;

 private:
  // Tells the animator what the step handler reads (this look, the effect point's way to the root,
  // the unit's body), so that a crowd's steps, raised in one frame, read it ahead.
  void HintStep();
  engine::Subscription _subscriptions[6];
  const void* _hinted[3] = {};  // what the hints were taken from: the point, the unit, the velocity
};
