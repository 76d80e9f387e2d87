/*
 * Drives combat units through their life in a small headless world and checks what can be observed
 * from outside: health, damage, look, physics flags, animator triggers and raised events. The
 * fixture loads a scene built as JSON text and runs one frame, then each test makes units with
 * Spawn, changes their state or tier, and advances time through tw. Delayed results such as
 * removal, a late start or a new effect appear after enough frames, so the order of calls and the
 * waits are part of each check. Weapon level, game phase and input are set through static members
 * and affect units beyond the one under test.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/StoredSettings.h"
#include "engine/render/MeshRenderer.h"
#include "engine/testing/TestWorld.h"
#include "game/combat/CharacterBase.h"
#include "game/combat/CharacterManager.h"
#include "game/combat/CharacterVisual.h"
#include "game/combat/Weapon.h"
#include "game/core/LayersAndTagsUtility.h"
#include "game/core/TempSaveLoad.h"
#include "game/flow/GameController.h"
#include "game/input/InputAdapter.h"
#include "support/TestPaths.h"

using engine::Json;
using engine::Vec3;

namespace {

// Records the units one of the class-wide events is raised with, while alive.
class EventLog {
 public:
  // The callback captures this, so a log has to stay at one address while it is subscribed. It
  // stores plain pointers, which the tests compare but do not follow once a unit may have been
  // removed.
  explicit EventLog(engine::Event<CharacterBase*>& event)
      : sub_(event.Subscribe([this](CharacterBase* unit) { units.push_back(unit); })) {}
  // Kept in the order the event was raised, with repeats, so a test can tell one raise from two.
  std::vector<CharacterBase*> units;

 private:
  // Declared after units on purpose: members are destroyed in reverse order, so the subscription
  // ends before the vector that its callback writes to is gone.
  engine::Subscription sub_;
};

// The smallest level: progress store, game controller and a crowd manager with every tier look, every
// weapon effect and the throw, on the game's own assets.
class UnitTest : public testing::Test {
 protected:
  // Must equal the throwForce written in the scene text below, because the throw test compares the
  // bomb's velocity with it exactly.
  static constexpr Vec3 kThrowForce{0, 4, 6};

  UnitTest() : tw(engine::WorldConfig{MC_TEST_ASSETS_DIR, 1}) {
    // Set before the scene is loaded, so the components find the value in place when they are
    // created.
    tw->Settings().SetInt("FirstLevelComplited", 1);
    // The entry placed first in effects shifts the numbered ones, so index N holds "WeaponEffect
    // N". The list has 11 entries, 0 to 10, which makes 11 the first index past its end.
    std::string tiers, effects = R"("")";
    // Thirteen names, so a tier from 0 to 12 is also the index of its look. The separator is left
    // out before the first name to keep the JSON array valid.
    for (int i = 0; i <= 12; ++i)
      tiers += (i ? ", " : "") + std::string("\"CharacterVisual ") + std::to_string(i) + "\"";
    for (int i = 1; i <= 10; ++i) effects += ", \"WeaponEffect " + std::to_string(i) + "\"";
    tw.LoadSceneJson(Json::parse(R"({"objects": [
        {"name": "save", "components": [{"type": "TempSaveLoad"}]},
        {"name": "game", "components": [{"type": "GameController"}]},
        {"name": "crowd", "components": [{"type": "CharacterManager", "unitTemplate": "Unit",
           "TierTemplates": [)" + tiers +
                                 R"(], "WeaponEffectTemplates": [)" + effects + R"(],
           "enemyMat": "UnitEnemy", "ThrowTemplate": "ThrowBomb", "throwForce": [0, 4, 6]}]}]})"));
    // One frame lets the loaded components run before a test spawns its first unit.
    tw.Frames(1);
  }

  // A tier below 0 skips SetNewTier. Tests use that to set flags such as IsBoss or weaponStartTier
  // first, since the tier change reads them when it works out health, damage and look. The
  // reference is good until the unit's object is removed.
  CharacterBase& Spawn(int tier = 0, bool player = true) {
    engine::GameObject* go = tw.Spawn("Unit");
    EXPECT_NE(go, nullptr);
    auto* unit = go->GetComponent<CharacterBase>();
    unit->IsPlayer = player;
    if (tier >= 0) unit->SetNewTier(tier, -1);
    return *unit;
  }
  // Follows the unit's current look. Moving to another tier replaces that object, so call this
  // again after a tier change instead of keeping the reference.
  static CharacterVisual& Look(CharacterBase& unit) { return *unit.CharacterVisual; }
  static engine::GameObject& Hand(CharacterBase& unit) { return Look(unit).WeaponPoint->GetGameObject(); }
  // Gives an empty name when the weapon shows no effect, so the tests can compare "no effect" like
  // any other name.
  static std::string EffectName(CharacterBase& unit) {
    engine::GameObject* fx = Look(unit).Weapon->CurrentEffect();
    return fx ? fx->Name() : "";
  }
  // Looks at material slot 0 alone and gives an empty name when that slot is unset.
  static std::string MaterialName(const engine::MeshRenderer& r) {
    return r.GetMaterial(0) ? r.GetMaterial(0)->name : "";
  }
  engine::HapticsService& Haptics() { return engine::HapticsService::Of(tw.world()); }

  engine::TestWorld tw;
};

// The numbers follow a pattern. Health is 4 + 2 * tier, so tier 3 gives 10, and a boss has three
// times that: tier 2 gives 8 * 3 = 24. Damage is 2 + tier, doubled for a boss. A grid unit adds
// half the weapon level: 2 + 3 + 4 / 2 = 7, while the same unit found on the track stays at 5.
TEST_F(UnitTest, HealthDamageAndWeaponByTierAndWeaponLevel) {
  struct Case {
    const char* what;
    int tier;
    bool player, byGrid, boss;
    int weaponLevel, weaponStartTier;
    float health, damage;
    const char* effect;
  } cases[] = {
      {"grid unit", 3, true, true, false, 4, 0, 10, 7, "WeaponEffect 4"},
      {"found on the track", 3, true, false, false, 4, 0, 10, 5, "WeaponEffect 4"},
      {"tier 0, no upgrade: the empty effect", 0, true, true, false, 0, 0, 4, 2, ""},
      {"weapon level past the effects: none", 12, true, true, false, 16, 0, 28, 22, ""},
      {"enemy takes its start tier", 5, false, false, false, 4, 2, 14, 7, "WeaponEffect 2"},
      {"boss", 2, false, false, true, 4, 1, 24, 8, "WeaponEffect 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Has to be set before the tier change below, which picks the player's effect from it. Enemies
    // and bosses take weaponStartTier instead, so level 4 does not show in their rows.
    GameController::SetLevelUpgradeWeapon(c.weaponLevel);
    CharacterBase& unit = Spawn(-1, c.player);
    unit.IsPlayerByGrid = c.byGrid;
    unit.IsBoss = c.boss;
    unit.weaponStartTier = c.weaponStartTier;
    unit.SetNewTier(c.tier, -1);
    EXPECT_EQ(unit.Tier(), c.tier);
    EXPECT_FLOAT_EQ(unit.Health(), c.health);
    EXPECT_FLOAT_EQ(unit.damage, c.damage);
    EXPECT_EQ(EffectName(unit), c.effect);
    // Looks grow by 4.5% of the base 0.5 per tier: tier 12 gives 0.5 * 1.54 = 0.77. A boss's look
    // stays at 0.5 whatever its tier.
    const float scale = c.boss ? 0.5f : 0.5f * (1 + 0.045f * c.tier);
    EXPECT_FLOAT_EQ(Look(unit).GetTransform().LocalScale().x, scale);
    for (const auto& r : Look(unit).Renderers)
      EXPECT_EQ(MaterialName(*r) == "UnitEnemy", c.boss) << "only a boss's look is repainted here";
  }
}

TEST_F(UnitTest, FirstFrameGivesTheBossItsLevelTierAndPaintsTheBody) {
  TempSaveLoad::SetLastComplitedLevel(29);  // level 30: boss tier 3, weapon tier 2
  CharacterBase& boss = Spawn(0, false);
  // Set after Spawn has already applied tier 0 as an ordinary enemy, so the boss values checked
  // below can only come from the first frame. They are health (4 + 2 * 3) * 3 = 30 and damage (2 +
  // 3) * 2 = 10.
  boss.IsBoss = true;
  CharacterBase& player = Spawn(0);
  tw.Frames(1);
  EXPECT_EQ(boss.Tier(), 3);
  EXPECT_FLOAT_EQ(boss.Health(), 30);
  EXPECT_FLOAT_EQ(boss.damage, 10);
  EXPECT_EQ(EffectName(boss), "WeaponEffect 2");
  EXPECT_EQ(MaterialName(*boss.bodyRenderer), "UnitEnemy");
  EXPECT_EQ(MaterialName(*player.bodyRenderer), "UnitPlayer");
  EXPECT_EQ(player.Tier(), 0);
}

TEST_F(UnitTest, SecondHitKillsAndTheDeadGoAfterTheirDelay) {
  EventLog deaths(CharacterBase::DeathAction);
  CharacterBase& attacker = Spawn(1);  // damage 3
  CharacterBase& victim = Spawn(0);
  victim.SetHealth(5);
  attacker.SetOpponent(&victim);
  // Called directly in place of the animation, so each call is exactly one hit: 5 - 3 leaves 2,
  // and the next hit takes more than is left.
  attacker.OnAttackHit(Vec3(0));
  EXPECT_FLOAT_EQ(victim.Health(), 2);
  EXPECT_NE(victim.CharacterState(), CharacterState::Dead);
  attacker.OnAttackHit(Vec3(0));
  EXPECT_EQ(victim.CharacterState(), CharacterState::Dead);
  EXPECT_EQ(victim.GetGameObject().Layer(), LayersAndTagsUtility::Trash());
  EXPECT_EQ(Haptics().PulseCount(), 2);
  // Neither a second Die nor a hit on a dead opponent may raise DeathAction again.
  victim.Die();
  attacker.OnAttackHit(Vec3(0));
  EXPECT_EQ(deaths.units, std::vector<CharacterBase*>{&victim}) << "raised once";

  // A Ref turns false when its object is removed, whereas the plain reference victim would dangle.
  // The waits bracket the delay: 1.25 s is just short of 1.3 s, 1.35 s just past it.
  engine::Ref<CharacterBase> ref(&victim);
  tw.Seconds(1.25f);
  EXPECT_TRUE(ref) << "a dead unit stays referenceable for 1.3 s";
  tw.Seconds(0.1f);
  EXPECT_FALSE(ref);
}

TEST_F(UnitTest, DeadOrTargetlessUnitsDoNotHit) {
  CharacterBase& attacker = Spawn(4);
  CharacterBase& victim = Spawn(0);
  // With no opponent set, the hit must do nothing. The second call has an opponent but comes from
  // a dead attacker, so the victim keeps its full tier 0 health of 4 and no haptic pulse is
  // played.
  attacker.OnAttackHit(Vec3(0));
  attacker.SetOpponent(&victim);
  attacker.Die();
  attacker.OnAttackHit(Vec3(0));
  EXPECT_FLOAT_EQ(victim.Health(), 4);
  EXPECT_EQ(Haptics().PulseCount(), 0);
}

TEST_F(UnitTest, SameTierKeepsTheLookAndHeals) {
  CharacterBase& unit = Spawn(4);
  CharacterVisual* look = unit.CharacterVisual.Get();
  unit.SetHealth(3);
  // A tier of -1 keeps the current tier and still refills health, here from 3 to 4 + 2 * 4 = 12.
  // Asking for the tier the unit already has must not rebuild the look either.
  unit.SetNewTier(-1, -1);
  EXPECT_EQ(unit.CharacterVisual.Get(), look);
  EXPECT_FLOAT_EQ(unit.Health(), 12);
  unit.SetNewTier(4, -1);
  EXPECT_EQ(unit.CharacterVisual.Get(), look);

  // The new look is in place at once, but the old one is checked after a frame has passed, when
  // its removal has taken effect.
  engine::Ref<CharacterVisual> old(look);
  unit.SetNewTier(5, -1);
  EXPECT_NE(unit.CharacterVisual.Get(), look);
  EXPECT_EQ(unit.CharacterVisual->GetGameObject().Name(), "CharacterVisual 5");
  EXPECT_EQ(unit.CharacterVisual->CharacterBase.Get(), &unit);
  EXPECT_EQ(&unit.CharacterVisual->GetTransform().Parent()->GetGameObject(), &unit.GetGameObject());
  tw.Frames(1);
  EXPECT_FALSE(old) << "the old look is gone";
}

TEST_F(UnitTest, EnteringEachStateHasItsEffect) {
  struct Case {
    CharacterState state;
    const char* trigger;  // "" for none
    // startKinematic is chosen to expose what a state does to the body. Run starts from true and
    // must clear it, Dance and Dead start from false and must set it, and WaitStart starts from
    // true to show that it leaves the flag alone.
    bool startKinematic, kinematic, colliderOn, trash, handShown;
  } cases[] = {
      {CharacterState::Unknown, "", false, false, true, false, true},
      {CharacterState::WaitStart, "", true, true, true, false, true},
      {CharacterState::WaitActivate, "", false, false, true, false, true},
      {CharacterState::EnemyWaitFight, "", false, false, true, false, true},
      {CharacterState::Run, "ToRun", true, false, true, false, true},
      {CharacterState::Fight, "ToAttack", false, false, true, false, true},
      {CharacterState::Dance, "ToDance", false, true, false, false, false},
      {CharacterState::Throw, "ToThrow", false, false, true, false, true},
      {CharacterState::Dead, "ToDeath", false, true, true, true, true},
  };
  const char* triggers[] = {"ToRun",   "ToJump",   "ToFall",    "ToThrow",
                            "ToDance", "ToAttack", "ToUpgrade", "ToDeath"};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.state));
    CharacterBase& unit = Spawn(2);
    unit.rb->SetKinematic(c.startKinematic);
    // Hidden first, so a visible hand afterwards proves that entering the state showed it. Dance
    // is the one state in the table that leaves it hidden.
    Hand(unit).SetActive(false);
    unit.SetCharacterState(c.state);
    EXPECT_EQ(unit.CharacterState(), c.state);
    EXPECT_EQ(unit.rb->IsKinematic(), c.kinematic);
    EXPECT_EQ(unit.bodyCollider->Enabled(), c.colliderOn);
    EXPECT_EQ(unit.GetGameObject().Layer() == LayersAndTagsUtility::Trash(), c.trash);
    EXPECT_EQ(Hand(unit).ActiveSelf(), c.handShown);
    // Goes through the whole trigger list, so a state that sets a second trigger fails as well as
    // one that misses its own.
    for (const char* t : triggers)
      EXPECT_EQ(unit.Animator()->IsTriggerSet(t), std::string(t) == c.trigger) << t;
  }
}

// A dead unit stops where it fell (out of the crowd's and the camera's way), its base disc goes and
// it sinks into the floor before it is removed.
TEST_F(UnitTest, ADeadUnitStopsDropsItsDiscAndSinksBeforeItGoes) {
  CharacterBase& unit = Spawn(2);
  unit.SetCharacterState(CharacterState::Run);
  // There is no floor in this scene. Without gravity, a drop in height can only come from the
  // sinking after death.
  unit.rb->SetUseGravity(false);
  unit.rb->SetVelocity({0, 0, 4});
  engine::Ref<engine::GameObject> go(&unit.GetGameObject());
  engine::Transform& disc = unit.bodyRenderer->GetTransform();
  // A copy taken before death, to measure against. At speed 4 an unstopped body would travel about
  // 2 units in the half second below, far beyond the 0.05 allowed.
  const engine::Vec3 at = unit.GetTransform().Position();
  unit.Die();
  tw.Seconds(0.5f);
  EXPECT_NEAR(unit.GetTransform().Position().z, at.z, 0.05f) << "it does not slide on";
  EXPECT_EQ(disc.LocalScale(), engine::Vec3(0.0f));
  // Now 1.2 s after death, so the unit still exists and must have sunk by more than half a unit.
  // The last wait brings it to 1.4 s, past the removal delay.
  tw.Seconds(0.7f);
  ASSERT_TRUE(go);
  EXPECT_LT(unit.GetTransform().Position().y, at.y - 0.5f);
  tw.Seconds(0.2f);
  EXPECT_FALSE(go);
}

TEST_F(UnitTest, VariantsStayInRange) {
  CharacterBase& unit = Spawn(2);
  // Switching between the two states enters each one anew in every round, giving a variant outside
  // its range forty chances to show up. Fight has variants 0 to 2, Dance 0 and 1.
  for (int i = 0; i < 40; ++i) {
    unit.SetCharacterState(CharacterState::Fight);
    const float attack = unit.Animator()->GetFloat("Variant");
    EXPECT_TRUE(attack == 0 || attack == 1 || attack == 2) << attack;
    unit.SetCharacterState(CharacterState::Dance);
    const float dance = unit.Animator()->GetFloat("Variant");
    EXPECT_TRUE(dance == 0 || dance == 1) << dance;
  }
}

TEST_F(UnitTest, DanceHidesTheHandAndRunShowsItAgain) {
  CharacterBase& unit = Spawn(6);
  unit.SetCharacterState(CharacterState::Dance);
  tw.Frames(5);
  EXPECT_FALSE(Hand(unit).ActiveInHierarchy());
  unit.SetCharacterState(CharacterState::Run);
  EXPECT_TRUE(Hand(unit).ActiveInHierarchy());
}

TEST_F(UnitTest, PickUpPopsAndEndsAtExactlyTheStartScale) {
  EventLog picked(CharacterBase::PlayerActivateAction);
  CharacterBase& unit = Spawn(0);
  // A start scale other than 1 shows that the pop returns to the unit's own scale and not to a
  // fixed one.
  unit.GetTransform().SetLocalScale(Vec3(1.1f));
  unit.SetCharacterState(CharacterState::WaitActivate);
  unit.Activate();
  EXPECT_EQ(unit.CharacterState(), CharacterState::Run);
  EXPECT_EQ(picked.units, std::vector<CharacterBase*>{&unit});
  // The pop goes up and comes back, so its peak has to be tracked frame by frame. From 1.1 it must
  // pass 1.25 without exceeding 1.3, and be over within 20 frames.
  float largest = 0;
  for (int i = 0; i < 20; ++i) {
    tw.Frames(1);
    largest = std::max(largest, unit.GetTransform().LocalScale().x);
  }
  EXPECT_GT(largest, 1.25f);
  EXPECT_LE(largest, 1.3f + 1e-5f);
  // Compared exactly, so the animation has to finish by writing the start scale back; a remaining
  // rounding error would fail here.
  EXPECT_EQ(unit.GetTransform().LocalScale(), Vec3(1.1f));
  unit.Activate();
  EXPECT_EQ(picked.units.size(), 1u) << "only a waiting unit is picked up";
}

TEST_F(UnitTest, OnlyAWaitingUnitCanBePickedUp) {
  EventLog picked(CharacterBase::PlayerActivateAction);
  for (CharacterState s : {CharacterState::Unknown, CharacterState::WaitStart, CharacterState::EnemyWaitFight,
                           CharacterState::Fight, CharacterState::Dance, CharacterState::Dead}) {
    CharacterBase& unit = Spawn(0);
    unit.SetCharacterState(s);
    unit.Activate();
    EXPECT_EQ(unit.CharacterState(), s);
  }
  EXPECT_TRUE(picked.units.empty());
}

TEST_F(UnitTest, StartRunWaitsUpToHalfASecond) {
  std::vector<CharacterBase*> crowd;
  for (int i = 0; i < 6; ++i) crowd.push_back(&Spawn(0));
  for (CharacterBase* unit : crowd) {
    unit->SetCharacterState(CharacterState::WaitStart);
    unit->StartRun();
    // The run must not begin inside the call, even for a unit with a very short wait. 0.52 s later
    // the longest wait of half a second is over for the whole crowd.
    EXPECT_EQ(unit->CharacterState(), CharacterState::WaitStart);
  }
  tw.Seconds(0.52f);
  for (CharacterBase* unit : crowd) EXPECT_EQ(unit->CharacterState(), CharacterState::Run);
}

TEST_F(UnitTest, JumpRisesFallsAndLandsWithTheirAnimations) {
  engine::GameObject* ground = tw->CreateObject("Ground");
  // The box is 1 high and centred at -0.5, which puts its top at height 0. The unit then gets half
  // a second to settle, so the jump starts from the ground.
  ground->GetTransform().SetPosition(Vec3(0, -0.5f, 0));
  ground->AddComponent<engine::BoxCollider>()->SetSize(Vec3(20, 1, 20));
  CharacterBase& unit = Spawn(0);
  unit.SetCharacterState(CharacterState::Run);
  tw.Seconds(0.5f);
  unit.Jump();
  EXPECT_TRUE(unit.Animator()->IsTriggerSet("ToJump"));
  EXPECT_NEAR(unit.rb->Velocity().y, unit.jumpImpulse.y, 0.5f);
  // Stores a phase only when it differs from the one before, so 180 frames shrink to the list of
  // changes. A flicker between falling and standing would add entries and fail the comparison.
  std::vector<std::string> phases;
  for (int i = 0; i < 180; ++i) {
    tw.Frames(1);
    const std::string phase = unit.isFly ? "fly" : unit.isFalling ? "fall" : "ground";
    if (phases.empty() || phases.back() != phase) phases.push_back(phase);
  }
  EXPECT_EQ(phases, (std::vector<std::string>{"fly", "fall", "ground"}));
  EXPECT_EQ(unit.Animator()->CurrentStateName(), "Run");
}

TEST_F(UnitTest, StandingCrowdFacesStraightAheadOutsideTheFight) {
  struct Case {
    float speed;
    GameState phase;
    bool straightened;
  } cases[] = {{0, GameState::Run, true}, {3, GameState::Run, false}, {0, GameState::Fight, false}};
  for (const auto& c : cases) {
    // the crowd's physics step sets the speed from the drive: full drive at maxSpeed 3
    CharacterManager::Instance()->maxSpeed = 3;
    // Drive is a fraction of maxSpeed: 3 / 3 = 1 is full drive and 0 stands still. Input and phase
    // are set anew for each case, so nothing carries over from the previous one.
    InputAdapter::InputZ = c.speed / 3;
    GameController::SetGameState(c.phase);
    CharacterBase& unit = Spawn(0);
    unit.SetCharacterState(CharacterState::Run);
    // Turned 30 degrees by hand, so a yaw near 0 after two frames means the unit was straightened.
    // That must happen at speed 0 outside the fight, and in neither of the other cases.
    unit.GetTransform().SetLocalEulerAngles(Vec3(0, 30, 0));
    tw.Frames(2);
    EXPECT_EQ(std::abs(unit.GetTransform().LocalEulerAngles().y) < 1e-3f, c.straightened) << c.speed;
  }
}

TEST_F(UnitTest, FinishRaisesPlayerFinishedForPlayerUnitsOnly) {
  EventLog finished(CharacterBase::PlayerFinished);
  engine::GameObject* finish = tw->CreateObject("FinishZone");
  finish->SetTag("Finish");
  auto* box = finish->AddComponent<engine::BoxCollider>();
  box->SetTrigger(true);
  box->SetSize(Vec3(4, 2, 1));
  // The enemy and the player both spawn inside the trigger zone, so the enemy's contact is really
  // tested and must not reach the log.
  Spawn(0, false);
  CharacterBase& player = Spawn(0);
  tw.Frames(3);
  ASSERT_FALSE(finished.units.empty());
  for (CharacterBase* u : finished.units) EXPECT_EQ(u, &player);
  // The number of raises on entry is left open. What matters is that it stops growing while the
  // player stays inside.
  const size_t contacts = finished.units.size();
  tw.Frames(10);
  EXPECT_EQ(finished.units.size(), contacts) << "raised on entering, not while inside";
}

TEST_F(UnitTest, AttackAnimationHitsTheOpponent) {
  CharacterBase& attacker = Spawn(3);
  CharacterBase& victim = Spawn(12);
  // Enough health to outlast the whole fight, so the swings keep landing on a living victim.
  victim.SetHealth(1000);
  attacker.SetOpponent(&victim);
  attacker.SetCharacterState(CharacterState::Fight);
  // No hit is called by hand here; the attack animation has to produce them. The limit below is
  // met once two full hits have landed, with 0.01 allowed for rounding.
  tw.Seconds(2);
  EXPECT_LT(victim.Health(), 1000 - 2 * attacker.damage + 0.01f) << "several swings landed";
  EXPECT_GE(Haptics().PulseCount(), 2);
}

TEST_F(UnitTest, ThrowCreatesThrowsAndThenDances) {
  CharacterBase& unit = Spawn(5);
  unit.rb->SetKinematic(true);
  unit.Throw();
  EXPECT_EQ(unit.CharacterState(), CharacterState::Throw);
  bool held = false, thrown = false;
  // Ends when the unit dances, or after 240 frames so that a throw that never finishes fails the
  // checks below instead of hanging.
  for (int i = 0; i < 240 && unit.CharacterState() != CharacterState::Dance; ++i) {
    tw.Frames(1);
    engine::Transform& hand = *Look(unit).WeaponPoint;
    const engine::Transform* last = hand.ChildCount() ? hand.GetChild(hand.ChildCount() - 1) : nullptr;
    if (last && last->GetGameObject().Name() == "ThrowBomb") held = true;
    engine::GameObject* bomb = tw->Find("ThrowBomb");
    // The bomb counts as thrown in the first frame it has no parent. Its speed and spin are
    // checked once, right then, before later frames can change them.
    if (!thrown && bomb && !bomb->GetTransform().Parent()) {
      thrown = true;
      EXPECT_TRUE(held) << "made in the hand first";
      auto* body = bomb->GetComponent<engine::Rigidbody>();
      EXPECT_FALSE(body->IsKinematic());
      EXPECT_EQ(body->Velocity(), kThrowForce);
      EXPECT_EQ(body->AngularVelocity(), Vec3(-10, 0, 0));
    }
  }
  EXPECT_TRUE(thrown);
  EXPECT_EQ(unit.CharacterState(), CharacterState::Dance);
  EXPECT_FALSE(Hand(unit).ActiveSelf());
}

TEST_F(UnitTest, UpdateEffectOnlyForUnitsNamedSo) {
  for (const char* name : {"CharacterBase (3)", "Grid Player 0"}) {
    CharacterBase& unit = Spawn(2);
    unit.GetGameObject().SetName(name);
    // Raised after the unit was spawned, so its weapon still shows no effect and the new level can
    // only arrive through UpdateEffect. The two waits end at 0.45 s and 0.55 s, on either side of
    // the half-second delay.
    GameController::SetLevelUpgradeWeapon(6);
    unit.UpdateEffect();
    tw.Seconds(0.45f);
    EXPECT_EQ(EffectName(unit), "") << "not before half a second";
    tw.Seconds(0.1f);
    EXPECT_EQ(EffectName(unit), std::string(name).starts_with("CharacterBase") ? "WeaponEffect 6" : "")
        << name;
    // Back to 0 before the next unit spawns; otherwise it would start with effect 6 and its empty
    // expectation would fail.
    GameController::SetLevelUpgradeWeapon(0);
  }
}

TEST_F(UnitTest, OnUpgradeTriggersItsAnimation) {
  CharacterBase& unit = Spawn(1);
  unit.OnUpgrade();
  tw.Frames(1);
  EXPECT_EQ(unit.Animator()->CurrentStateName(), "Upgrade");
  tw.Seconds(1.2f);
  EXPECT_EQ(unit.Animator()->CurrentStateName(), "Idle");
}

TEST_F(UnitTest, WeaponEffectRules) {
  CharacterBase& unit = Spawn(3);
  Weapon& weapon = *Look(unit).Weapon;
  weapon.SetNewEffect(3);
  engine::GameObject* fx = weapon.CurrentEffect();
  ASSERT_NE(fx, nullptr);
  EXPECT_EQ(fx->Name(), "WeaponEffect 3");
  EXPECT_EQ(&fx->GetTransform().Parent()->GetGameObject(), &weapon.effectParent->GetGameObject());
  EXPECT_EQ(fx->GetTransform().LocalPosition(), Vec3(0));

  weapon.SetNewEffect(3);
  EXPECT_EQ(weapon.CurrentEffect(), fx) << "the same effect is kept";
  weapon.SetNewEffect(11);
  EXPECT_EQ(weapon.CurrentEffect(), fx) << "an index beyond the list changes nothing";

  // Clearing the weapon takes effect at once, while the replaced objects are gone after the next
  // frame. The child count at the end covers effect 7 as well as the watched effect 3.
  engine::Ref<engine::GameObject> old(fx);
  weapon.SetNewEffect(7);
  ASSERT_NE(weapon.CurrentEffect(), nullptr);
  EXPECT_EQ(weapon.CurrentEffect()->Name(), "WeaponEffect 7");
  weapon.SetNewEffect(0);
  EXPECT_EQ(weapon.CurrentEffect(), nullptr) << "the empty slot shows nothing";
  tw.Frames(1);
  EXPECT_FALSE(old);
  EXPECT_EQ(weapon.effectParent->ChildCount(), 0);
}

}  // namespace

TEST_F(UnitTest, EveryTierDressesTheSameFigureAndAnEnemyIsRedToTheFace) {
  // the parts the clips move, and the face
  const char* parts[] = {"Body", "Body/Head",       "Body/ArmL",      "Body/ArmR",     "LegL",
                         "LegR", "Body/Head/Skull", "Body/Head/EyeL", "Body/Head/EyeR"};
  std::set<std::string> suits;
  for (int tier = 0; tier <= 12; ++tier) {
    SCOPED_TRACE("tier " + std::to_string(tier));
    CharacterBase& player = Spawn(tier);
    // Spawned without a tier so that IsBoss is set before the look is made, because the repaint
    // depends on it.
    CharacterBase& boss = Spawn(-1, false);
    boss.IsBoss = true;
    boss.SetNewTier(tier, -1);
    // Stops the test at a missing part, since the material lookups below follow the result of Find
    // without checking it.
    for (const char* part : parts) ASSERT_NE(Look(player).GetTransform().Find(part), nullptr) << part;
    auto material = [](CharacterBase& unit, const char* part) {
      return MaterialName(
          *Look(unit).GetTransform().Find(part)->GetGameObject().GetComponent<engine::MeshRenderer>());
    };
    EXPECT_EQ(material(player, "Body/Head/Skull"), "Skin");
    EXPECT_EQ(material(boss, "Body/Head/Skull"), "UnitEnemy");
    EXPECT_EQ(material(boss, "Body/Head/EyeL"), "FaceEye") << "the enemy keeps its eyes";
    // A set drops repeated names, so two tiers sharing a torso material would leave fewer than 13
    // entries.
    suits.insert(material(player, "Body/Torso"));
  }
  EXPECT_EQ(suits.size(), 13u) << "every tier has a suit of its own";
}
