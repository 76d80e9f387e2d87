/*
 * Plays the end of a level in a loaded scene and checks the defenders, the castle door, the choice
 * of opponents, the throw, and winning and losing. A test stores the grid's tiers first, then
 * loads the scene, starts the run and brings the running units to the finish, because loading
 * reads the stored tiers and the fight begins with the last finisher. From there the tests either
 * inspect the crowd's lists at once or step frames until a condition holds. The castle and the
 * game controller are reached through static access, so they show the results of what the units
 * do.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "game/combat/CharacterVisual.h"
#include "game/core/LayersAndTagsUtility.h"
#include "game/world/BossHealthWidget.h"
#include "tests/game/combat/CrowdScene.h"

using engine::HapticKind;
using engine::Vec3;

namespace {

// The castle stands at z = 12: defenders from z = 6, the door's fight point at z = 11, the throw spot at
// z = 8.5.
class FightTest : public CrowdScene {
 protected:
  // The condition is tested before each frame and once more after the last, so one met by the
  // final frame still counts. A limit of 3 seconds gives at most 180 frames, and a condition that
  // already holds costs none.
  template <class Pred>
  bool StepUntil(Pred done, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i) tw.Frames(1);
    return done();
  }
  // Every running unit reaches the finish.
  void FinishAll() {
    // Units builds its own list of raw pointers, so the loop is not disturbed when finishing units
    // change playersInGame.
    for (CharacterBase* u : Units(crowd().playersInGame)) Finish(u);
  }
  static bool DoorAt(const Vec3& leftEuler) {
    // q and -q describe the same rotation, hence the absolute value. The dot product is the cosine
    // of half the angle between the two rotations, so 1 - 1e-5 accepts a difference of about half
    // a degree.
    const engine::Quat q = Castle::Instance()->doorL->LocalRotation();
    return std::abs(glm::dot(q, engine::math::EulerToQuat(leftEuler))) > 1 - 1e-5f;
  }
  static const Vec3 kClosed, kOpened;
};
// Local Euler angles in degrees for the left wing of the door, the one that DoorAt reads.
const Vec3 FightTest::kClosed{0, 0, 0};
const Vec3 FightTest::kOpened{0, -90, 0};

TEST_F(FightTest, TheFightStartsWhenTheLastRunningUnitFinishes) {
  StoreTiers({0, 0, 0});
  // The scene gets a main camera because the label's screen position is compared below with a
  // projection through Camera::Main.
  Load(R"({"name": "Main Camera", "tag": "MainCamera", "position": [0, 6, -8], "rotation": [30, 0, 0],
           "components": [{"type": "Camera"}]})",
       R"("fightSpeed": 0)");
  StartRun();
  std::vector<CharacterBase*> units = Units(crowd().playersInGame);
  // The units finish in the order 0, 2, 1, so the start of the fight cannot hang on the unit with
  // the highest index being last.
  Finish(units[0]);
  Finish(units[2]);
  EXPECT_EQ(GameController::GameState(), GameState::Run);
  EXPECT_TRUE(crowd().enemiesOnFinishFight.empty());
  Finish(units[1]);
  EXPECT_EQ(GameController::GameState(), GameState::Fight);
  EXPECT_EQ(CameraController::Instance()->FollowObject.Get(), Castle::CameraPoint());

  // n = 3 grid units: two columns one offset (1.1) apart from EnemiesStartPos, rows one offset deep
  ASSERT_EQ(crowd().enemiesOnFinishFight.size(), 3u);
  // Defender i stands in column i % 2 and row i / 2: x is -0.55 or 0.55, and z is 6 + 1.1 * row.
  // The third one keeps the left column and is not centred in its row.
  const Vec3 expected[] = {{-0.55f, 0, 6}, {0.55f, 0, 6}, {-0.55f, 0, 7.1f}};
  for (int i = 0; i < 3; ++i) {
    CharacterBase& e = *crowd().enemiesOnFinishFight[static_cast<size_t>(i)];
    SCOPED_TRACE(i);
    EXPECT_EQ(e.GetGameObject().Name(), "Enemy " + std::to_string(i));
    EXPECT_LT(glm::distance(e.GetTransform().Position(), expected[i]), 1e-4f);
    EXPECT_NEAR(e.GetTransform().EulerAngles().y, 180, 1e-3f);
    EXPECT_EQ(e.GetGameObject().Layer(), LayersAndTagsUtility::Enemy());
    EXPECT_EQ(e.GetTransform().Parent(), crowd().enemiesPool.Get());
    EXPECT_FALSE(e.IsPlayer);
    // Either tier is accepted, so the test does not depend on which one a defender gets.
    EXPECT_TRUE(e.Tier() == 0 || e.Tier() == 1);
    EXPECT_EQ(e.CharacterVisual->Renderers[0]->GetMaterial(0)->name, "UnitEnemy");
  }

  // the label shows a name of the list over the defenders; the door opens a frame later
  engine::GameObject& label = crowd().enemyMid->GetGameObject();
  EXPECT_TRUE(label.ActiveSelf());
  const std::string nick = crowd().enemyNameText->GetText();
  EXPECT_TRUE(std::any_of(crowd().enemyDatas.begin(), crowd().enemyDatas.end(), [&](const EnemyData& d) {
    return d.Nick == nick;
  })) << nick;
  EXPECT_TRUE(DoorAt(kClosed));
  // The door is checked before these frames and the label after them: its widths and its place on
  // the screen are compared once the scene has been updated.
  tw.Frames(2);
  EXPECT_FLOAT_EQ(crowd().textRT->Width(), crowd().enemyNameText->PreferredWidth());
  EXPECT_FLOAT_EQ(crowd().shellRT->Width(), crowd().textRT->Width() + crowd().addWidth);
  // The mean of the three places is about (-0.183, 0, 6.367); the label's anchor is that point
  // plus the configured offset.
  const Vec3 centre = (expected[0] + expected[1] + expected[2]) / 3.0f + crowd().enemyMidOffset;
  EXPECT_LT(glm::distance(crowd().enemyMid->Position(), centre), 1e-3f);
  engine::Camera* camera = engine::Camera::Main(tw.world());
  const Vec3 screen = camera->WorldToScreenPoint(crowd().enemyMid->Position());
  EXPECT_LT(glm::distance(crowd().enemyMidFollower->ScreenPosition(), engine::Vec2(screen)), 0.01f);

  // the units go to fight 1 s later; the door closes after a further 1.5 + 3 * 0.125 s
  tw.Seconds(0.8f);
  EXPECT_TRUE(DoorAt(kOpened));
  EXPECT_EQ(CharacterManager::SpeedK(), 0) << "still the run's";
  // Time since the finish, with the two frames above: about 0.83 s before this step and 1.08 s
  // after it, so the two SpeedK checks enclose the 1 s mark. The next steps end near 2.78 s, 2.98
  // s and 3.68 s, while the door starts to close at 1 + 1.5 + 0.375 = 2.875 s.
  tw.Seconds(0.25f);
  EXPECT_EQ(CharacterManager::SpeedK(), 1);
  tw.Seconds(1.7f);
  EXPECT_TRUE(DoorAt(kOpened));
  tw.Seconds(0.2f);
  EXPECT_FALSE(DoorAt(kOpened));
  tw.Seconds(0.7f);
  EXPECT_TRUE(DoorAt(kClosed));
}

// One case: the stored grid tiers, the number of waiting units that join during the run, extra
// JSON fields for the crowd, and the number of defenders expected.
struct CrowdSize {
  std::vector<int> grid;
  int pickedUp;
  const char* crowdFields;
  size_t enemies;
};

// Joins the fight fixture to a parameter, so that the TEST_P body can use the scene helpers and
// GetParam together.
class CastleEnemiesTest : public FightTest, public testing::WithParamInterface<CrowdSize> {};

TEST_P(CastleEnemiesTest, DefendersByTheCrowdsSize) {
  const CrowdSize& c = GetParam();
  StoreTiers(c.grid);
  std::string waiting;
  // Builds a comma-separated list of scene objects named W0, W1 and so on, with x = i - 2; four
  // units stand at x = -2, -1, 0 and 1.
  for (int i = 0; i < c.pickedUp; ++i)
    waiting += std::string(i ? "," : "") + R"({"template": "WaitingUnit", "name": "W)" + std::to_string(i) +
               R"(", "position": [)" + std::to_string(i - 2) + ", 0, 4]}";
  Load(waiting, c.crowdFields);
  StartRun();
  // The units are activated by hand, so the count does not depend on the crowd moving into them.
  for (int i = 0; i < c.pickedUp; ++i) Unit("W" + std::to_string(i))->Activate();
  FinishAll();
  EXPECT_EQ(crowd().enemiesOnFinishFight.size(), c.enemies);
}

// The number is the starting units plus half of those picked up, rounded down, and at least two. A
// positive enemiesCount replaces that number, up to the cap of 1000. With 0 the crowd's size
// decides again: 4 + 0 / 2 = 4.
INSTANTIATE_TEST_SUITE_P(Crowds, CastleEnemiesTest,
                         testing::Values(CrowdSize{{0, 0, 0}, 4, "", 5},  // 3 + 4 / 2
                                         CrowdSize{{-1, 0}, 0, "", 2},    // one unit still faces two
                                         CrowdSize{{-1, 0}, 3, "", 2},    // 1 + 3 / 2
                                         CrowdSize{
                                             {0, 0}, 0, R"("enemiesCount": 6)", 6},  // the scene's number
                                         CrowdSize{{0, 0, 0, 0}, 0, R"("enemiesCount": 0)", 4},
                                         // a damaged number stops at the cap instead of spawning for ever
                                         CrowdSize{{0}, 0, R"("enemiesCount": 2147483647)", 1000}));

TEST_F(FightTest, OpponentsGoByDistanceAndAreChosenAgainAfterEveryDeath) {
  StoreTiers({0, 0, 0});  // at x = -1.5, 0 and 1.5, z = -2.25
  Load("", R"("fightSpeed": 0)");
  StartRun();
  std::vector<CharacterBase*> p = Units(crowd().playersInGame);
  FinishAll();
  // This list is taken before anyone dies, so e and p keep their indices while the crowd's own
  // lists shrink.
  std::vector<CharacterBase*> e = Units(crowd().enemiesOnFinishFight);  // (-0.55, 6) (0.55, 6) (-0.55, 7.1)
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(p[0]->Opponent(), e[0]);
  EXPECT_EQ(p[1]->Opponent(), e[0]) << "equally near: the first";
  EXPECT_EQ(p[2]->Opponent(), e[1]);
  // The middle unit is 0.55 away sideways from all three defenders, the nearer outer unit 0.95,
  // and the three units share one z.
  for (CharacterBase* d : e) EXPECT_EQ(d->Opponent(), p[1]) << "several may share one opponent";

  // No frame is stepped after a death, so the new opponents must be set within Die itself. For
  // p[0], e[1] is further off sideways than e[2] but a row nearer: the squared distances are about
  // 72.3 and 88.3.
  e[0]->Die();
  for (CharacterBase* u : p) EXPECT_EQ(u->Opponent(), e[1]);
  EXPECT_EQ(Units(crowd().enemiesOnFinishFight), (std::vector<CharacterBase*>{e[1], e[2]}));
  EXPECT_EQ(GameController::KillByLevel(), 1);

  p[1]->Die();
  // With the middle unit gone, e[1] at x = 0.55 is 0.95 from p[2] and 2.05 from p[0] sideways; for
  // e[2] at x = -0.55 it is the other way round.
  EXPECT_EQ(e[1]->Opponent(), p[2]);
  EXPECT_EQ(e[2]->Opponent(), p[0]);
  EXPECT_EQ(Units(crowd().playersFight), (std::vector<CharacterBase*>{p[0], p[2]}));
}

TEST_F(FightTest, TheLastDefenderDownTheCrowdBreaksTheDoorAndTheStrongestThrows) {
  StoreTiers({3, 12});
  Load();
  StartRun();
  std::vector<CharacterBase*> p = Units(crowd().playersInGame);
  // A Ref tests false once its unit is gone, which the check of the dancer below relies on; a raw
  // pointer could not tell.
  const engine::Ref<CharacterBase> other(p[0]);  // tier 3: it may fall in the fight
  const int goldBefore = GameController::Gold();
  FinishAll();
  ASSERT_TRUE(StepUntil([&] { return crowd().enemiesOnFinishFight.empty(); }, 15));
  EXPECT_FLOAT_EQ(Castle::Health(), 1);
  for (CharacterBase* u : Units(crowd().playersFight)) EXPECT_EQ(u->CastleRef.Get(), Castle::Instance());
  EXPECT_FALSE(Castle::Instance()->wasDestroyed);
  tw.Seconds(1.2f);
  EXPECT_FALSE(Castle::Instance()->wasDestroyed) << "the crowd waits for its last target to be gone";

  ASSERT_TRUE(StepUntil([&] { return Castle::Instance()->wasDestroyed; }, 10));
  EXPECT_FLOAT_EQ(Castle::Health(), 0) << "one hit";
  EXPECT_EQ(GameController::GameState(), GameState::End);
  EXPECT_GE(Pulses(HapticKind::Medium), 1);
  // The thrower is the tier 12 unit from cell 1, although the tier 3 unit comes before it in the
  // list.
  CharacterBase* thrower = p[1];
  EXPECT_EQ(thrower->CharacterState(), CharacterState::Run);
  EXPECT_TRUE(thrower->rb->IsKinematic());
  if (other && other->CharacterState() != CharacterState::Dead) {
    EXPECT_EQ(other->CharacterState(), CharacterState::Dance);
    EXPECT_NEAR(other->GetTransform().EulerAngles().y, 180, 1e-3f);
  }

  ASSERT_TRUE(StepUntil([&] { return thrower->CharacterState() == CharacterState::Throw; }, 3));
  EXPECT_LT(glm::distance(thrower->GetTransform().Position(), Castle::PlayerThrowPos()->Position()), 1e-4f);
  EXPECT_NEAR(thrower->GetTransform().EulerAngles().y, 180, 1e-3f);
  EXPECT_EQ(TempSaveLoad::LastComplitedLevel(), 0);
  // Together the two waits bracket the 3 s delay: at 2.9 s the level is not yet counted as won, at
  // 3.1 s it is.
  tw.Seconds(2.9f);
  EXPECT_EQ(TempSaveLoad::LastComplitedLevel(), 0);
  tw.Seconds(0.2f);
  EXPECT_EQ(TempSaveLoad::LastComplitedLevel(), 1) << "won 3 s after the throw";
  EXPECT_EQ(GameController::WinCoin(), 200);
  // Two starting units meet two defenders, so the gold grows by 2 * 50 for the kills and 200 for
  // the win, 300 in all.
  EXPECT_EQ(GameController::Gold(), goldBefore + 2 * 50 + 200);
}

TEST_F(FightTest, NoUnitLeftInTheFightLosesOnceAndTheDefendersDance) {
  StoreTiers({-1, 0});
  Load("", R"("enemiesCount": 4)");
  StartRun();
  FinishAll();
  ASSERT_TRUE(StepUntil([&] { return GameController::GameState() == GameState::End; }, 15));
  EXPECT_TRUE(crowd().playersFight.empty());
  int dancing = 0;
  for (CharacterBase* e : Units(crowd().enemiesOnFinishFight)) {
    EXPECT_NE(e->CharacterState(), CharacterState::Fight);
    dancing += e->CharacterState() == CharacterState::Dance;
  }
  // At least three of the four must dance, which leaves room for one defender that the lone unit
  // took down before it died.
  EXPECT_GE(dancing, 3);
  // The further 2 s would show a second failure pulse if the loss were handled again.
  tw.Seconds(2);
  EXPECT_EQ(Pulses(HapticKind::Failure), 1);
  EXPECT_EQ(TempSaveLoad::LastComplitedLevel(), 0);
}

TEST_F(FightTest, ABossLevelHasOnlyTheBossNoLabelAndAClosedDoor) {
  StoreTiers({12, 12, 12});
  Load(R"({"template": "Boss", "id": "boss", "position": [0, 0, 6]})", R"("boss": {"ref": "boss"})");
  CharacterBase* boss = Unit("Boss");
  ASSERT_NE(boss, nullptr);
  EXPECT_EQ(boss->Tier(), 0) << "level 1";
  EXPECT_FLOAT_EQ(boss->Health(), 12);
  const BossHealthWidget& bar = *boss->bossHealthWidget;
  EXPECT_FALSE(bar.GetGameObject().ActiveSelf());
  StartRun();
  FinishAll();
  EXPECT_EQ(Units(crowd().enemiesOnFinishFight), std::vector<CharacterBase*>{boss});
  EXPECT_EQ(tw->Find("Enemy 0"), nullptr);
  EXPECT_TRUE(bar.GetGameObject().ActiveSelf());
  EXPECT_FLOAT_EQ(bar.slider->MaxValue(), 12);
  EXPECT_EQ(bar.text->GetText(), "12");

  const engine::Ref<CharacterBase> bossRef(boss);
  bool labelShown = false, doorMoved = false, barHiddenAtDeath = false;
  // The label and the door are sampled after each frame for up to 12 s, since a short appearance
  // or movement would not show in a check at the end.
  for (int i = 0; i < 60 * 12 && !Castle::Instance()->wasDestroyed; ++i) {
    const bool wasAlive = bossRef && bossRef->CharacterState() != CharacterState::Dead;
    tw.Frames(1);
    // Comparing the state before and after the frame catches the very frame of the boss's death,
    // so a bar that was hidden later would fail the test.
    if (wasAlive && bossRef->CharacterState() == CharacterState::Dead)
      barHiddenAtDeath = !bossRef->bossHealthWidget->GetGameObject().ActiveSelf();
    labelShown |= crowd().enemyMid->GetGameObject().ActiveSelf();
    doorMoved |= !DoorAt(kClosed);
  }
  EXPECT_TRUE(barHiddenAtDeath) << "the bar goes with the boss's last hit";
  EXPECT_FALSE(labelShown);
  EXPECT_FALSE(doorMoved);
  EXPECT_TRUE(Castle::Instance()->wasDestroyed);
}

}  // namespace
