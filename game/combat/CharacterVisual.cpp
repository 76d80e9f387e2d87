/*
 * Turns animation events into game actions for a unit's look: hits and throw ends go on to the
 * unit, throws attach and release an object at the hand, and steps ask for an effect. OnEnable
 * subscribes the handlers and OnDisable drops them. The step handler also keeps the animator
 * supplied with the addresses it reads, renewing them when the objects behind them change.
 */
#include "game/combat/CharacterVisual.h"

#include <algorithm>

#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/combat/CharacterBase.h"
#include "game/combat/CharacterManager.h"
#include "game/world/VFXManager.h"

void CharacterVisual::Paint(const engine::AssetRef<engine::Material>& material) {
  for (auto& r : Renderers) {
    if (!r) continue;
    // A renderer that reports no materials still gets slot 0 painted.
    const size_t slots = std::max<size_t>(r->MaterialCount(), 1);
    for (size_t i = 0; i < slots; ++i) r->SetMaterial(i, material);
  }
}

void CharacterVisual::Animation_AttackHit() {
  // With the flag set the unit is not told of the hit at all, so OnAttackHit does not run.
  if (mustAttackVFX || !CharacterBase) return;
  const engine::Vec3 at = attackEffectPoint ? attackEffectPoint->Position() : GetTransform().Position();
  CharacterBase->OnAttackHit(at);
}

void CharacterVisual::Animation_PreThrow() {
  const engine::Template* tmpl = CharacterManager::ThrowTemplate();
  if (!tmpl || !WeaponPoint) return;
  GetWorld().Instantiate(*tmpl, WeaponPoint->Position(), WeaponPoint->Rotation(), WeaponPoint.Get());
}

void CharacterVisual::Animation_Throw() {
  if (!WeaponPoint || WeaponPoint->ChildCount() == 0) return;
  // The last child is taken, so the object attached by Animation_PreThrow must still be last in
  // the hand.
  engine::Transform* thrown = WeaponPoint->GetChild(WeaponPoint->ChildCount() - 1);
  thrown->SetParent(nullptr, true);
  if (auto* body = thrown->GetGameObject().GetComponent<engine::Rigidbody>()) {
    body->SetKinematic(false);
    // Follows the switch from kinematic, since forces do not move a kinematic body.
    body->AddForce(CharacterManager::ThrowForce(), engine::ForceMode::VelocityChange);
    body->SetAngularVelocity(kThrowSpin);
  }
}

void CharacterVisual::Animation_ThrowEnd() {
  if (CharacterBase) CharacterBase->OnThrowEnd();
}

void CharacterVisual::Animation_Step() {
  if (mustStepfVFX) return;
  engine::Vec3 at = stepEffectPoint ? stepEffectPoint->Position() : GetTransform().Position();
  // At velocity (0, 0, 5) and the default factor 0.1 the effect lands 0.5 further along z.
  if (CharacterBase && CharacterBase->rb) at += CharacterBase->rb->Velocity() * particleStepOffsetK;
  VFXManager::OnStep(at);
  // the hints again when what they lead to has changed (a unit set later, a body made anew)
  const void* key[3] = {stepEffectPoint.Get(), CharacterBase.Get(), nullptr};
  if (CharacterBase && CharacterBase->rb) {
    const void* velocity[3];
    // The last address reported stands for the body's velocity, the same choice HintStep stores.
    key[2] = velocity[CharacterBase->rb->VelocityAddresses(velocity) - 1];
  }
  if (!std::equal(key, key + 3, _hinted)) HintStep();
}

void CharacterVisual::HintStep() {
  engine::Animator* a = animator.Get();
  if (!a) return;
  _hinted[0] = stepEffectPoint.Get();
  _hinted[1] = CharacterBase.Get();
  _hinted[2] = nullptr;
  const void* hints[24];
  int n = 0;
  auto add = [&](const void* at) {
    // At most 18 entries arise: 2 of this look, 1 + 3 * 3 for the point, 2 for the unit, 1 + 3 for
    // its body.
    if (n < 24) hints[n++] = at;
  };
  add(&mustStepfVFX);
  add(&CharacterBase);
  if (const engine::Transform* point = stepEffectPoint.Get()) {
    add(point->LivenessToken());
    // the point's world pose is worked out from its ancestors'
    int depth = 0;
    // Covers the point, its parent and its grandparent at most.
    for (const engine::Transform* t = point; t && depth < 3; t = t->Parent(), ++depth) {
      const void* pose[3];
      const int k = t->WorldPoseAddresses(pose);
      for (int i = 0; i < k; ++i) add(pose[i]);
    }
  }
  if (const ::CharacterBase* unit = CharacterBase.Get()) {
    add(unit->LivenessToken());
    add(&unit->rb);
    if (const engine::Rigidbody* body = unit->rb.Get()) {
      add(body->LivenessToken());
      const void* velocity[3];
      const int k = body->VelocityAddresses(velocity);
      for (int i = 0; i < k; ++i) add(velocity[i]);
      _hinted[2] = velocity[k - 1];
    }
  }
  a->SetEventPrefetch(hints, n);
}

void CharacterVisual::OnEnable() {
  if (!animator) animator = GetGameObject().GetComponent<engine::Animator>();
  engine::Animator* a = animator.Get();
  if (!a) return;
  _subscriptions[0] = a->AddEventHandler(EVENT_AttackHit, [this] { Animation_AttackHit(); });
  _subscriptions[1] = a->AddEventHandler(EVENT_DanceStart, [this] { Animation_DanceStart(); });
  _subscriptions[2] = a->AddEventHandler(EVENT_PreThrow, [this] { Animation_PreThrow(); });
  _subscriptions[3] = a->AddEventHandler(EVENT_Throw, [this] { Animation_Throw(); });
  _subscriptions[4] = a->AddEventHandler(EVENT_ThrowEnd, [this] { Animation_ThrowEnd(); });
  _subscriptions[5] = a->AddEventHandler(EVENT_Step, [this] { Animation_Step(); });
  // Called without comparing keys, because OnDisable has cleared the animator's hints.
  HintStep();
}

void CharacterVisual::OnDisable() {
  // The handlers capture this, so they must not outlast the enabled look.
  for (auto& s : _subscriptions) s.Reset();
  if (engine::Animator* a = animator.Get()) a->SetEventPrefetch(nullptr, 0);
}
