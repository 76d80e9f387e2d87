/*
 * Drives an enemy zone inside the level that CrowdScene builds: readying its enemies, the
 * detector's single signal, and the hand-over of the enemies to the crowd manager. Units are put
 * on the detector by setting their position, and frames are then run so that the contact is
 * noticed. Only the last test starts the run first; without running units the detector still
 * fires, but nobody is paired.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/combat/ActivatorDetector.h"
#include "game/combat/CharacterVisual.h"
#include "game/combat/EnemyZone.h"
#include "game/combat/Weapon.h"
#include "tests/game/combat/CrowdScene.h"

using engine::Vec3;

namespace {

class ZoneTest : public CrowdScene {
 protected:
  EnemyZone& Zone() { return *tw->Find("Zone")->GetComponent<EnemyZone>(); }
  CharacterBase* SpawnAt(const char* tmpl, const Vec3& at) {
    engine::GameObject* go = tw.Spawn(tmpl);
    go->GetTransform().SetPosition(at);
    return go->GetComponent<CharacterBase>();
  }
};

TEST_F(ZoneTest, AZoneReadiesItsEnemiesOnCreation) {
  // the middle one carries a pick-up sensor, which waiting in a zone switches off
  Load(R"({"template": "EnemyZone", "name": "Zone", "position": [0, 0, 20],
           "overrides": [{"path": "Enemies", "children": [
             {"template": "WaitingUnit", "name": "With sensor", "position": [0, 0, 2],
              "components": [{"type": "CharacterBase", "IsPlayer": false, "weaponStartTier": 2}]}]}]})");
  // The template brings three enemies and the override adds a fourth, which comes last in the list
  // and is therefore index 3.
  const std::vector<CharacterBase*> enemies = Units(Zone().Enemies());
  ASSERT_EQ(enemies.size(), 4u);
  EXPECT_EQ(enemies[0]->GetGameObject().Name(), "Enemy 0");
  EXPECT_EQ(enemies[3]->GetGameObject().Name(), "With sensor");
  for (CharacterBase* e : enemies) {
    SCOPED_TRACE(e->GetGameObject().Name());
    EXPECT_EQ(e->CharacterState(), CharacterState::EnemyWaitFight);
    EXPECT_FLOAT_EQ(e->Health(), 4);
    for (const auto& r : e->CharacterVisual->Renderers) EXPECT_EQ(r->GetMaterial(0)->name, "UnitEnemy");
  }
  EXPECT_FALSE(enemies[3]->activatorDetector->GetGameObject().ActiveSelf());
  // The effect follows the weaponStartTier of 2 given to the added unit in the scene.
  EXPECT_EQ(enemies[3]->CharacterVisual->Weapon->CurrentEffect()->Name(), "WeaponEffect 2");
}

TEST_F(ZoneTest, TheDetectorFiresOnceAndOnlyForThePlayerLayer) {
  Load(R"({"template": "EnemyZone", "name": "Zone", "position": [0, 0, 20]})");  // detector at z = 17
  Detector& detector = *Zone().detector;
  int detects = 0;
  engine::Subscription sub = detector.Detect.Subscribe([&] { ++detects; });
  // The enemy has to come first: the first player contact switches the detector off, and after
  // that a count that stays the same would say nothing about enemies.
  SpawnAt("ZoneEnemy", {0, 0, 17});
  tw.Frames(2);
  EXPECT_EQ(detects, 0) << "an enemy does not count";
  // Two units arrive together and a third one later, so both simultaneous and repeated contacts
  // have to end in a count of 1.
  SpawnAt("Unit", {-2, 0, 17});
  SpawnAt("Unit", {2, 0, 17});
  tw.Frames(2);
  SpawnAt("Unit", {0, 0, 17.1f});
  tw.Frames(2);
  EXPECT_EQ(detects, 1);
  EXPECT_FALSE(detector.GetGameObject().ActiveSelf());
  // nobody of the crowd is running: the zone hands nothing over
  EXPECT_TRUE(crowd().enemiesMoveAnigilate.empty());
  for (CharacterBase* e : Units(Zone().Enemies())) {
    EXPECT_EQ(e->Opponent(), nullptr);
    EXPECT_EQ(e->CharacterState(), CharacterState::EnemyWaitFight);
  }
  // The callback refers to the local counter, so it is removed before that counter goes away.
  detector.Detect.Unsubscribe(sub);
}

TEST_F(ZoneTest, TheCrowdTouchingTheDetectorTwiceGetsTheEnemiesOnce) {
  StoreTiers({0, 0, 0, 0});  // one more unit than enemies: a second hand-over would pair it too
  Load(R"({"template": "EnemyZone", "name": "Zone", "position": [0, 0, 20]})");
  StartRun();
  // Taken before the contact, because the hand-over moves paired units out of playersInGame.
  CharacterBase* unit = crowd().playersInGame[0].Get();
  // On the detector at z 17, off it at 14, then on it again, which makes a second entry.
  for (float z : {17.0f, 14.0f, 17.0f}) {
    unit->GetTransform().SetPosition({-1.5f, 0, z});
    tw.Frames(2);
  }
  // Three enemies take three of the four units, which leaves 4 - 3 = 1 in playersInGame.
  EXPECT_EQ(crowd().enemiesMoveAnigilate.size(), 3u);
  EXPECT_EQ(crowd().playersMoveAnigilate.size(), 3u);
  EXPECT_EQ(crowd().playersInGame.size(), 1u);
}

}  // namespace
