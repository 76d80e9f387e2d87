/*
 * Runs one unit from waiting through running and fighting to its removal. SetCharacterState is the
 * hub: it stores the state and starts the matching animation, physics and sensor changes, while
 * SetNewTier swaps the child look and derives health, damage and weapon effect. A hit flows from
 * OnAttackHit through the opponent's SetHealth to Die, which marks the unit dead, tells the
 * listeners and has the object removed once LieDown has had its time. FixedUpdate follows a jump
 * by its vertical velocity. Animator triggers need a look and are dropped without one.
 */
#include "game/combat/CharacterBase.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Prefetch.h"
#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/combat/ActivatorDetector.h"
#include "game/combat/CharacterManager.h"
#include "game/combat/CharacterVisual.h"
#include "game/combat/CrowdRules.h"
#include "game/combat/Weapon.h"
#include "game/core/Economy.h"
#include "game/core/GameHaptics.h"
#include "game/core/LayersAndTagsUtility.h"
#include "game/core/LevelPhase.h"
#include "game/core/TempSaveLoad.h"
#include "game/settings/SoundControll.h"
#include "game/world/VFXManager.h"

namespace {
constexpr float kLookBaseScale = 0.5f;
// LieDown runs for the same span, so the sinking ends as the removal ordered by Die is due.
constexpr float kDeathRemoveDelay = 1.3f;
constexpr float kDiscFadeTime = 0.25f;  // the base disc shrinks away
constexpr float kSinkStart = 0.85f;     // after the fall of the death animation
constexpr float kSinkDepth = 0.9f;
constexpr float kStartRunMaxDelay = 0.5f;
constexpr float kUpdateEffectDelay = 0.5f;
constexpr float kPopTime = 0.08f;
constexpr float kPopGrow = 0.2f;
constexpr float kThrowSoundDelay = 0.5f;

// A tier of -1 lands on row 0 and one past the table on its last row. The damage table is read
// with the same row, so it must be at least as long as the health table.
int TableIndex(int tier) {
  return std::clamp(tier, 0, static_cast<int>(Economy::HEALTH_byTier.size()) - 1);
}
}  // namespace

void CharacterBase::Awake() {
  AskPrefetchBeforeFixedUpdate();
  Economy::Use(GetWorld());
  // A reference that is already filled in is kept; an empty one is looked up on the unit's own
  // object.
  if (!rb) rb = GetGameObject().GetComponent<engine::Rigidbody>();
  if (!bodyCollider) bodyCollider = GetGameObject().GetComponent<engine::CapsuleCollider>();
}

void CharacterBase::Start() {
  if (IsBoss) SetNewTier(CrowdRules::CurrentBossTier(), CrowdRules::CurrentBossWeaponTier());
  const size_t look = IsPlayer ? 0 : 1;
  // When the list is too short for the chosen entry, the renderer keeps the material it has.
  if (bodyRenderer && look < _charcaterMats.size()) bodyRenderer->SetMaterial(0, _charcaterMats[look]);
}

// ---- properties -------------------------------------------------------------------------------

void CharacterBase::SetHealth(float value) {
  _health = value;
  if (bossHealthWidget) bossHealthWidget->UpdateValue(static_cast<int>(std::ceil(value)));
  // Die ignores a unit that is already dead, so further hits before the removal report no second
  // death.
  if (value <= 0.0f) {
    if (bossHealthWidget) bossHealthWidget->GetGameObject().SetActive(false);
    Die();
  }
}

void CharacterBase::BossActivateWidget() {
  if (bossHealthWidget) bossHealthWidget->SetMax(static_cast<int>(std::ceil(_health)));
}

// Height 2 with the centre at 0 gives 1; with the centre at 1 the collider already starts at the
// origin and the result is 0. Without a collider there is no lift.
float CharacterBase::StartY() const {
  if (!bodyCollider) return 0.0f;
  return bodyCollider->Height() * 0.5f - bodyCollider->Center().y;
}

int CharacterBase::Tier() const {
  return CharacterVisual ? CharacterVisual->Tier : -1;
}

engine::Animator* CharacterBase::Animator() const {
  return CharacterVisual ? CharacterVisual->animator.Get() : nullptr;
}

void CharacterBase::SetTrigger(std::string_view name) {
  if (engine::Animator* a = Animator()) a->SetTrigger(name);
}

void CharacterBase::SetFloat(std::string_view name, float value) {
  if (engine::Animator* a = Animator()) a->SetFloat(name, value);
}

void CharacterBase::SetWeaponPointShown(bool shown) {
  if (!CharacterVisual || !CharacterVisual->WeaponPoint) return;
  engine::GameObject& hand = CharacterVisual->WeaponPoint->GetGameObject();
  // Compared first because SetCharacterState calls this for each state it enters, mostly with
  // nothing to change.
  if (hand.ActiveSelf() != shown) hand.SetActive(shown);
}

// ---- state machine ----------------------------------------------------------------------------

void CharacterBase::SetCharacterState(::CharacterState state) {
  // Stored before the effects run, so whatever they reach already sees the new state.
  _characterState = state;
  engine::Random& random = GetWorld().GetRandom();
  switch (state) {
    case ::CharacterState::Unknown:
    case ::CharacterState::WaitStart:
      break;
    case ::CharacterState::WaitActivate:
      if (activatorDetector) activatorDetector->GetGameObject().SetActive(true);
      break;
    case ::CharacterState::EnemyWaitFight:
      if (activatorDetector) activatorDetector->GetGameObject().SetActive(false);
      break;
    case ::CharacterState::Run:
      // The body has to be dynamic again for the velocities set by the crowd manager to carry it.
      if (rb) rb->SetKinematic(false);
      SetTrigger(KEY_ToRun);
      break;
    case ::CharacterState::Fight:
      SetFloat(KEY_Variant, static_cast<float>(random.Range(0, COUNT_Attack)));
      SetTrigger(KEY_ToAttack);
      break;
    case ::CharacterState::Dance:
      // A dancer drops out of the physics. The early return below keeps the weapon hidden, which
      // the line after the switch would show again.
      if (bodyCollider) bodyCollider->SetEnabled(false);
      if (rb) rb->SetKinematic(true);
      SetFloat(KEY_Variant, static_cast<float>(random.Range(0, COUNT_Dance)));
      SetTrigger(KEY_ToDance);
      SetWeaponPointShown(false);
      return;
    case ::CharacterState::Throw:
      SetTrigger(KEY_ToThrow);
      break;
    case ::CharacterState::Dead:
      // With a negative layer number the unit stays on its layer. Once off the player layer, it is
      // ignored by the pick-up sensors.
      if (const int trash = LayersAndTagsUtility::Trash(); trash >= 0) GetGameObject().SetLayer(trash);
      SetTrigger(KEY_ToDeath);
      StartRoutine(LieDown());
      break;
  }
  SetWeaponPointShown(true);
}

// ---- tier -------------------------------------------------------------------------------------

void CharacterBase::SetNewTier(int tier, int weaponTier) {
  // A look is built when there is none or when another tier is asked for. With -1 or the same tier
  // the look stays, but health, damage and weapon effect are still set afresh, so a wounded unit
  // is back at full health.
  if (!CharacterVisual || (tier != -1 && tier != Tier())) {
    const int newTier = tier == -1 ? Tier() : tier;
    CharacterManager* manager = CharacterManager::Instance();
    const engine::Template* tmpl = nullptr;
    if (manager && newTier >= 0 && newTier < static_cast<int>(manager->TierTemplates.size()))
      tmpl = manager->TierTemplates[static_cast<size_t>(newTier)].Get();
    // Checked before the old look is touched: on failure the unit keeps its look, health and
    // damage as they were.
    if (!tmpl) {
      engine::Log::Error("Unit " + GetGameObject().Name() + ": no tier look for tier " +
                         std::to_string(newTier) + " in CharacterManager.TierTemplates");
      return;
    }
    if (CharacterVisual) {
      // hidden at once; the object itself goes at the end of the frame
      engine::GameObject& old = CharacterVisual->GetGameObject();
      old.SetActive(false);
      GetWorld().Destroy(&old);
    }
    engine::GameObject* look = GetWorld().Instantiate(*tmpl, &GetTransform());
    ::CharacterVisual* visual = look ? look->GetComponent<::CharacterVisual>() : nullptr;
    CharacterVisual = visual;
    // Any old look is already given up at this point, so the unit is left without one and Tier
    // gives -1.
    if (!visual) {
      engine::Log::Error("Unit " + GetGameObject().Name() + ": the tier look \"" + tmpl->name +
                         "\" has no CharacterVisual");
      if (look) GetWorld().Destroy(look);
      return;
    }
    look->SetName(tmpl->name);
    engine::Transform& t = look->GetTransform();
    t.SetPosition(GetTransform().Position());
    // Tier 4 gives 1 + 0.045 * 4 = 1.18 and so a scale of 0.5 * 1.18 = 0.59; a boss stays at 0.5
    // for every tier.
    const float growth = IsBoss ? 1.0f : 1.0f + dScale * static_cast<float>(newTier);
    t.SetLocalScale(engine::Vec3(kLookBaseScale * growth));
    t.SetLocalRotation(engine::Quat(1, 0, 0, 0));
  }
  // Also set when the look was kept, so it points back at this unit in both cases.
  CharacterVisual->CharacterBase = this;

  const int row = TableIndex(Tier());
  SetHealth(static_cast<float>(Economy::HEALTH_byTier[static_cast<size_t>(row)]));
  damage = static_cast<float>(Economy::DAMAGE_byTier[static_cast<size_t>(row)]);
  // Weapon level 3 adds 1.5. The bonus goes on top of the table value and before the boss factor,
  // which multiplies whatever stands by then.
  if (IsPlayerByGrid) damage += 0.5f * static_cast<float>(TempSaveLoad::LevelUpgradeWeapon());
  if (IsBoss) {
    CharacterVisual->Paint(CharacterManager::EnemyMat());
    // A table health of 40 becomes 120 and a damage of 5 becomes 10. The first SetHealth above
    // must come before this, as the factor works on the stored value.
    SetHealth(Health() * bossHealthX);
    damage *= bossDamageX;
  }
  // The default is the saved weapon level for a player unit and the unit's own weaponStartTier for
  // an enemy.
  if (weaponTier == -1) weaponTier = IsPlayer ? TempSaveLoad::LevelUpgradeWeapon() : weaponStartTier;
  if (CharacterVisual && CharacterVisual->Weapon) CharacterVisual->Weapon->SetNewEffect(weaponTier);
}

// ---- actions ----------------------------------------------------------------------------------

void CharacterBase::Die() {
  // Lost health and the pairwise annihilation both lead here; the check lets only the first call
  // report the death.
  if (_characterState == ::CharacterState::Dead) return;
  SetTrigger(KEY_ToDeath);
  // The state must be set before the event, since a listener may test for it: the crowd manager
  // does so to see whether the camera follows a dead unit.
  SetCharacterState(::CharacterState::Dead);
  DeathAction.Invoke(this);
  GetWorld().Destroy(&GetGameObject(), kDeathRemoveDelay);
}

void CharacterBase::Activate() {
  // Two sensors may have recorded the same unit; leaving WaitActivate makes the later call do
  // nothing.
  if (_characterState != ::CharacterState::WaitActivate) return;
  StartRoutine(PickUpPop());
  PlayerActivateAction.Invoke(this);
  SetCharacterState(::CharacterState::Run);
}

engine::Routine CharacterBase::PickUpPop() {
  engine::Transform& t = GetTransform();
  const float start = t.LocalScale().x;
  for (int phase = 0; phase < 2; ++phase) {
    // A scale of 1 grows to 1.2 in the first phase and returns to 1 in the second, 0.08 s each.
    const float from = phase == 0 ? start : start + kPopGrow;
    const float to = phase == 0 ? start + kPopGrow : start;
    float elapsed = 0.0f;
    while (elapsed < kPopTime) {
      t.SetLocalScale(engine::Vec3(from + (to - from) * engine::math::Clamp01(elapsed / kPopTime)));
      co_await engine::NextFrame{};
      elapsed += GetWorld().GetTime().deltaTime;
    }
  }
  // The loop ends before its last value is written, so the starting scale is put back exactly.
  t.SetLocalScale(engine::Vec3(start));
}

engine::Routine CharacterBase::LieDown() {
  if (rb) {
    rb->SetVelocity(engine::Vec3(0.0f));
    // A kinematic body is not moved by gravity or contacts, so the positions written below hold.
    rb->SetKinematic(true);
  }
  engine::Transform* disc = bodyRenderer ? &bodyRenderer->GetTransform() : nullptr;
  // Each frame scales from this first value; scaling the current one would compound the shrinking.
  const engine::Vec3 discScale = disc ? disc->LocalScale() : engine::Vec3(1.0f);
  const engine::Vec3 top = GetTransform().Position();
  float t = 0.0f;
  while (t < kDeathRemoveDelay) {
    if (disc) disc->SetLocalScale(discScale * (1.0f - engine::math::Clamp01(t / kDiscFadeTime)));
    // Stays 0 until 0.85 s and then rises to 1 over the last 0.45 s: at 1.075 s it is 0.5 and the
    // unit is 0.45 lower.
    const float sink = engine::math::Clamp01((t - kSinkStart) / (kDeathRemoveDelay - kSinkStart));
    GetTransform().SetPosition(top - engine::Vec3(0.0f, kSinkDepth * sink, 0.0f));
    co_await engine::NextFrame{};
    t += GetWorld().GetTime().deltaTime;
  }
}

void CharacterBase::StartRun() {
  // The random delay staggers the crowd. A unit that dies in the meantime must not be put back
  // into Run, hence the check inside the call.
  const float delay = GetWorld().GetRandom().Range(0.0f, kStartRunMaxDelay);
  Invoke(
      [this] {
        if (_characterState != ::CharacterState::Dead) SetCharacterState(::CharacterState::Run);
      },
      delay);
}

void CharacterBase::Jump() {
  SetTrigger(KEY_ToJump);
  // VelocityChange adds to the velocity directly, whatever the body's mass.
  if (rb) rb->AddForce(jumpImpulse, engine::ForceMode::VelocityChange);
  isFly = true;
}

void CharacterBase::Throw() {
  SetCharacterState(::CharacterState::Throw);
  Invoke([] { Pelmora::SoundControll::PlaySound(SOUND_TYPE::ATTACK_IMPOSTOR); }, kThrowSoundDelay);
}

void CharacterBase::OnThrowEnd() {
  SetCharacterState(::CharacterState::Dance);
}

void CharacterBase::OnAttackHit(const engine::Vec3& position) {
  // A swing begun before the unit's death must no longer land.
  if (_characterState == ::CharacterState::Dead) return;
  // An opponent goes before the castle; with neither, the hit passes without effect or sound.
  if (CharacterBase* opponent = _opponent.Get()) {
    opponent->SetHealth(opponent->Health() - damage);
    GameHaptics::Light();
  } else if (CastleRef) {
    // every hit on the door takes exactly 1
    Castle::SetHealth(Castle::Health() - 1.0f);
    GameHaptics::Medium();
  } else {
    return;
  }
  VFXManager::OnHit(position);
  Pelmora::SoundControll::PlaySound(SOUND_TYPE::ATTACK_IMPOSTOR);
}

void CharacterBase::UpdateEffect() {
  if (GetGameObject().Name().find("CharacterBase") == std::string::npos) return;
  Invoke(
      [this] {
        // Looked up after the delay, as SetNewTier may have swapped the look by then.
        if (CharacterVisual && CharacterVisual->Weapon)
          CharacterVisual->Weapon->SetNewEffect(TempSaveLoad::LevelUpgradeWeapon());
      },
      kUpdateEffectDelay);
}

void CharacterBase::OnUpgrade() {
  SetTrigger(KEY_ToUpgrade);
}

// ---- hooks ------------------------------------------------------------------------------------

void CharacterBase::FixedUpdate() {
  if (rb) {
    const float vy = rb->Velocity().y;
    // A jump passes through two flags: isFly until the vertical velocity turns negative, then
    // isFalling until it no longer is. For 3, 0.2, -0.4, -2, 0 the fall starts at -0.4 and the run
    // resumes at 0.
    if (isFly) {
      if (vy < 0.0f) {
        isFly = false;
        isFalling = true;
        SetTrigger(KEY_ToFall);
      }
    } else if (isFalling) {
      if (vy >= 0.0f) {
        isFalling = false;
        SetTrigger(KEY_ToRun);
      }
    } else if (engine::Animator* a = Animator()) {
      // The speed is passed on only outside a jump. An animator found here also proves that there
      // is a look, which RecordPrefetchHints uses without a check.
      a->SetFloat(_speedKKey, CharacterManager::SpeedK());
      RecordPrefetchHints(*a);
    }
  }
  // a standing crowd faces straight ahead
  if (_characterState == ::CharacterState::Run && CharacterManager::Speed() == 0.0f &&
      LevelPhase::Current() != ::GameState::Fight)
    GetTransform().SetLocalRotation(engine::Quat(1, 0, 0, 0));
}

void CharacterBase::RecordPrefetchHints(const engine::Animator& animator) {
  // the handle blocks from the handles, not from the objects (whose first lines nothing else reads here)
  const ::CharacterVisual* look = CharacterVisual.Get();
  // Four entries are fixed, which leaves 6 of the 10 for the animator's and the body's addresses
  // together; kPrefetchHints must grow if those calls can return more.
  _prefetchHintCount = 0;
  _prefetchHints[_prefetchHintCount++] = CharacterVisual.LivenessToken();
  _prefetchHints[_prefetchHintCount++] = &look->animator;
  _prefetchHints[_prefetchHintCount++] = look->animator.LivenessToken();
  _prefetchHintCount += animator.ParameterAddresses(_prefetchHints + _prefetchHintCount);
  if (const engine::Rigidbody* body = rb.Get()) {
    _prefetchHints[_prefetchHintCount++] = rb.LivenessToken();
    _prefetchHintCount += body->VelocityAddresses(_prefetchHints + _prefetchHintCount);
  }
}

// Stage 0 asks for this object's own fields. The later ones walk the list left by an earlier step,
// which is empty until FixedUpdate has filled it once.
void CharacterBase::PrefetchFixedUpdate(int stage) const {
  if (stage == 0) {
    // the fields FixedUpdate reads, and the hints
    engine::Prefetch(&rb);
    engine::Prefetch(&CharacterVisual);
    engine::Prefetch(&isFly);
    engine::Prefetch(&_characterState);
    engine::Prefetch(&_speedKKey);
    engine::Prefetch(_prefetchHints);
    return;
  }
  for (int i = 0; i < _prefetchHintCount; ++i) engine::PrefetchForWrite(_prefetchHints[i]);
}

void CharacterBase::OnTriggerEnter(engine::Collider& other) {
  // Fires on each entry into a finish volume; the crowd manager drops the repeats.
  if (IsPlayer && other.GetGameObject().CompareTag(LayersAndTagsUtility::TAG_Finish))
    PlayerFinished.Invoke(this);
}
