/*
 * Steps small worlds frame by frame and compares the enter and exit events that ContactLog
 * components write down, on one or both sides of a contact. The parameterised tests run through
 * combinations of bodies, triggers and ways to end a contact; the others cover contact data,
 * compound bodies, delivery order, layers and handlers that change the world. Contacts begin
 * during a step, but ending one by code must send the exit at once, without waiting for the next
 * step. Each test builds its own world, so no contacts or layer settings carry over.
 */
#include <gtest/gtest.h>

#include "tests/engine/physics/PhysicsFixtures.h"

using namespace engine;
using namespace physics_test;

namespace {

// Without a body on the mover, moverKinematic is not read. The gate never gets a body, so the
// mover's body is the only one in the scene.
struct PassCase {
  const char* name;
  bool moverHasBody;
  bool moverKinematic;
  bool moverIsTrigger;
  bool gateIsTrigger;
  int expected;  // begin and end events on each side
};

class PassThroughTest : public testing::TestWithParam<PassCase> {};

// A mover moved by code in steps of 0.1 through a 2 x 2 x 2 gate.
TEST_P(PassThroughTest, ReportsOneBeginAndOneEnd) {
  const PassCase& c = GetParam();
  TestWorld tw;
  GameObject* gate = MakeBox(tw.world(), "gate", {0, 0, 0}, {2, 2, 2}, c.gateIsTrigger);
  auto* gateLog = gate->AddComponent<ContactLog>();
  GameObject* mover = MakeSphere(tw.world(), "mover", {0, 0, -5}, 0.5f, c.moverIsTrigger);
  auto* moverLog = mover->AddComponent<ContactLog>();
  if (c.moverHasBody) AddBody(mover, c.moverKinematic, false);
  for (int i = 0; i <= 100; ++i) {
    // The mover goes from z = -5 to 5. With a radius of 0.5 and a gate reaching from -1 to 1, it
    // overlaps from about -1.5 to 1.5, some thirty steps, during which no further enter may come.
    mover->GetTransform().SetPosition({0, 0, -5.0f + i * 0.1f});
    tw->Step(0.02f);
  }
  for (ContactLog* log : {gateLog, moverLog}) {
    EXPECT_EQ(log->Count("trigger-enter"), c.expected);
    EXPECT_EQ(log->Count("trigger-exit"), c.expected);
    // With a trigger on either side the pair reports trigger events only, never a collision.
    EXPECT_EQ(log->Count("collision-enter"), 0);
  }
  if (c.expected > 0) {
    EXPECT_EQ(gateLog->lines.front(), "trigger-enter mover");
  }
}

// The last row has no body on either side and expects no events at all. The names become part of
// the test names, so they must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Movers, PassThroughTest,
    testing::Values(PassCase{"kinematicThroughTrigger", true, true, false, true, 1},
                    PassCase{"kinematicTriggerThroughStatic", true, true, true, false, 1},
                    PassCase{"dynamicThroughTrigger", true, false, false, true, 1},
                    PassCase{"triggerThroughTrigger", true, true, true, true, 1},
                    PassCase{"staticThroughTriggerNeverReports", false, false, false, true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A kinematic flag counts only when its side has a body; a side without one is a static collider.
struct MeetCase {
  const char* name;
  bool aBody, aKinematic;
  bool bBody, bKinematic;
  bool expected;  // a collision begins
};

class MeetTest : public testing::TestWithParam<MeetCase> {};

// Two overlapping solid spheres: a collision needs a dynamic body on one side, also after a body
// turned kinematic or dynamic while both were in the world.
TEST_P(MeetTest, SolidsMeetOnlyWithADynamicBody) {
  const MeetCase& c = GetParam();
  // The second pass reaches the same final setup through a change of kind, so both passes must
  // give the same result.
  for (const bool switched : {false, true}) {
    TestWorld tw;
    GameObject* a = MakeSphere(tw.world(), "a", {0, 0, 0}, 0.5f);
    // The centres are 0.6 apart and the radii add up to 1, so the spheres overlap from the start.
    GameObject* b = MakeSphere(tw.world(), "b", {0.6f, 0, 0}, 0.5f);
    auto* log = a->AddComponent<ContactLog>();
    // switched: the bodies start with the other kind and take theirs after a first step
    Rigidbody* ra = c.aBody ? AddBody(a, switched ? !c.aKinematic : c.aKinematic, false) : nullptr;
    Rigidbody* rbb = c.bBody ? AddBody(b, switched ? !c.bKinematic : c.bKinematic, false) : nullptr;
    if (switched) {
      tw->Step(0.02f);
      // The opposite kinds may have collided in the first step; those events do not belong to the
      // case.
      log->lines.clear();
      b->GetTransform().SetPosition({0.6f, 5, 0});
      tw->Step(0.02f);  // apart: the first contact (if any) ends
      log->lines.clear();
      // The kind changes while the spheres are apart, so the contact counted below begins with the
      // final kinds.
      if (ra) ra->SetKinematic(c.aKinematic);
      if (rbb) rbb->SetKinematic(c.bKinematic);
      // Both go back to their places, since a dynamic body may have been pushed away by the
      // earlier overlap.
      a->GetTransform().SetPosition({0, 0, 0});
      b->GetTransform().SetPosition({0.6f, 0, 0});
    }
    tw->Step(0.02f);
    EXPECT_EQ(log->Count("collision-enter"), c.expected ? 1 : 0) << (switched ? "switched" : "as made");
  }
}

INSTANTIATE_TEST_SUITE_P(Pairs, MeetTest,
                         testing::Values(MeetCase{"dynamicAndStatic", true, false, false, false, true},
                                         MeetCase{"dynamicAndKinematic", true, false, true, true, true},
                                         MeetCase{"dynamicAndDynamic", true, false, true, false, true},
                                         MeetCase{"kinematicAndStatic", true, true, false, false, false},
                                         MeetCase{"kinematicAndKinematic", true, true, true, true, false},
                                         MeetCase{"staticAndStatic", false, false, false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ContactTest, CollisionReportsOtherSideAndContactPoints) {
  TestWorld tw;
  GameObject* floor = MakeFloor(tw.world());
  auto* floorLog = floor->AddComponent<ContactLog>();
  GameObject* ball = MakeSphere(tw.world(), "ball", {0, 2, 0}, 0.5f);
  auto* ballLog = ball->AddComponent<ContactLog>();
  Rigidbody* rb = AddBody(ball);
  tw.Seconds(2.0f);
  // The ball lands and stays: a resting contact must send neither an exit nor a second enter.
  ASSERT_EQ(ballLog->lines, (std::vector<std::string>{"collision-enter floor"}));
  ASSERT_EQ(floorLog->lines, (std::vector<std::string>{"collision-enter ball"}));
  const Collision& seenByBall = ballLog->lastEnter;
  // The floor has no body, so the ball sees only its object; the floor sees the ball's body below.
  EXPECT_EQ(seenByBall.rigidbody, nullptr);
  EXPECT_EQ(seenByBall.gameObject, floor);
  ASSERT_GT(seenByBall.contactCount, 0);
  EXPECT_NEAR(seenByBall.contacts[0].normal.y, 1.0f, 1e-3f) << "points from the floor to the ball";
  EXPECT_NEAR(seenByBall.contacts[0].point.y, 0.0f, 0.02f);
  // The velocity is that of the other side as seen from this one: zero minus a downward speed
  // gives a positive y.
  EXPECT_GT(seenByBall.relativeVelocity.y, 1.0f) << "the floor comes up at the falling ball";
  EXPECT_EQ(floorLog->lastEnter.rigidbody, rb);
  // Each side gets the normal pointing towards itself, so the floor's is the ball's turned round.
  EXPECT_NEAR(floorLog->lastEnter.contacts[0].normal.y, -1.0f, 1e-3f);
}

struct EndCase {
  const char* name;
  // A plain function pointer, so the lambdas below cannot capture and get the world and the mover
  // as arguments.
  void (*end)(World&, GameObject& mover);
  // False only means that the mover's log is left unchecked, as its object is inactive or gone by
  // then.
  bool moverHearsExit;
};

class EndByCodeTest : public testing::TestWithParam<EndCase> {};

TEST_P(EndByCodeTest, EndingAContactByCodeSendsTheExit) {
  TestWorld tw;
  GameObject* gate = MakeBox(tw.world(), "gate", {0, 0, 0}, {2, 2, 2}, true);
  auto* gateLog = gate->AddComponent<ContactLog>();
  GameObject* mover = MakeSphere(tw.world(), "mover", {0, 0, 0}, 0.5f);
  auto* moverLog = mover->AddComponent<ContactLog>();
  AddBody(mover, true);
  tw->Step(0.02f);
  ASSERT_EQ(gateLog->lines, (std::vector<std::string>{"trigger-enter mover"}));
  GetParam().end(tw.world(), *mover);
  // No step has run since the contact was ended: the exit must already be in the log.
  EXPECT_EQ(gateLog->lines, (std::vector<std::string>{"trigger-enter mover", "trigger-exit mover"}));
  tw->Step(0.02f);  // a destroyed object goes at the end of this frame
  EXPECT_EQ(gateLog->Count("trigger-exit"), 1);
  EXPECT_EQ(gateLog->Count("trigger-enter"), 1);
  if (GetParam().moverHearsExit) {
    EXPECT_EQ(moverLog->Count("trigger-exit"), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, EndByCodeTest,
    testing::Values(EndCase{"disableCollider",
                            [](World&, GameObject& m) { m.GetComponent<Collider>()->SetEnabled(false); },
                            true},
                    EndCase{"deactivateObject", [](World&, GameObject& m) { m.SetActive(false); }, false},
                    EndCase{"destroyObject", [](World& w, GameObject& m) { w.DestroyImmediate(&m); }, false},
                    EndCase{"layerThatDoesNotCollide",
                            [](World& w, GameObject& m) {
                              // The pair of layers is switched off before the mover joins layer 5,
                              // so the change of layer is what ends the contact.
                              w.GetProject().SetLayersCollide(5, 0, false);
                              m.SetLayer(5);
                            },
                            true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ContactTest, ContactsOfACompoundBodyNameTheChildColliderThatTouches) {
  TestWorld tw;
  GameObject* gate = MakeBox(tw.world(), "gate", {3, 0, 0}, {2, 2, 2}, true);
  auto* gateLog = gate->AddComponent<ContactLog>();
  GameObject* wall = MakeBox(tw.world(), "wall", {-5.0f, 0, 0}, {1, 4, 4});
  auto* wallLog = wall->AddComponent<ContactLog>();
  GameObject* body = tw->CreateObject("body");
  auto* bodyLog = body->AddComponent<ContactLog>();
  Rigidbody* rb = AddBody(body, false, false);
  // The right part spans x from 1.5 to 2.5 and reaches 0.5 into the gate, which starts at 2. The
  // left part ends at -2.5, two units from the wall's face at -4.5.
  for (float x : {-2.0f, 0.0f, 2.0f}) {
    GameObject* part =
        MakeBox(tw.world(), x < 0 ? "left" : (x > 0 ? "right" : "middle"), {x, 0, 0}, {1, 1, 1});
    part->GetTransform().SetParent(&body->GetTransform());
  }
  tw->Step(0.02f);
  // The gate names the child that touches it, not the body that owns the child.
  EXPECT_EQ(gateLog->lines, (std::vector<std::string>{"trigger-enter right"}));
  EXPECT_TRUE(wallLog->lines.empty());
  rb->SetVelocity({-5, 0, 0});  // the right part leaves the gate, then the left one reaches the wall
  // At speed 5 the right part leaves the gate after about 0.1 s and the left one meets the wall
  // after about 0.4 s, so 0.6 s covers both.
  tw.Seconds(0.6f);
  ASSERT_FALSE(wallLog->lines.empty());
  EXPECT_EQ(wallLog->lines.front(), "collision-enter left");
  // Only the first three events are compared, because the body may leave the wall again after the
  // impact.
  ASSERT_GE(bodyLog->lines.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(bodyLog->lines.begin(), bodyLog->lines.begin() + 3),
            (std::vector<std::string>{"trigger-enter gate", "trigger-exit gate", "collision-enter wall"}));
}

// Hundreds of weightless balls rest where a floor is then made: Bullet meets their pairs in the order
// of its tree (the balls stand in a scrambled order of places), not in the order of their creation.
TEST(ContactTest, ContactsThatBeginTogetherArriveInTheOrderOfTheirCollidersCreation) {
  TestWorld tw;
  constexpr int kSide = 18;
  std::vector<std::string> expected;
  for (int i = 0; i < kSide * kSide; ++i) {
    // 7919 shares no factor with 324, so every cell is used exactly once. Ball 1 lands in cell
    // 143, which is column 17 and row 7, far from ball 0 in cell 0.
    const int cell = i * 7919 % (kSide * kSide);
    const std::string name = "ball" + std::to_string(i);
    AddBody(MakeSphere(tw.world(), name,
                       {-17.0f + 2.0f * static_cast<float>(cell % kSide), 0.5f,
                        -17.0f + 2.0f * static_cast<float>(cell / kSide)},
                       0.5f),
            false, false);
    expected.push_back("collision-enter " + name);
  }
  // The balls enter the world a step before the floor, so all their floor contacts begin together
  // in the next step.
  tw->Step(0.02f);
  GameObject* floor = MakeFloor(tw.world());
  auto* floorLog = floor->AddComponent<ContactLog>();
  tw->Step(0.02f);
  EXPECT_EQ(floorLog->lines, expected);
}

TEST(ContactTest, DeferredDestroyEndsTheContactAtFrameEnd) {
  TestWorld tw;
  GameObject* gate = MakeBox(tw.world(), "gate", {0, 0, 0}, {2, 2, 2}, true);
  auto* gateLog = gate->AddComponent<ContactLog>();
  GameObject* mover = MakeSphere(tw.world(), "mover", {0, 0, 0}, 0.5f);
  AddBody(mover, true);
  tw->Step(0.02f);
  // The object stays until the end of the next step, which therefore has to deliver the exit
  // itself.
  tw->Destroy(mover);
  tw->Step(0.02f);
  EXPECT_EQ(gateLog->lines, (std::vector<std::string>{"trigger-enter mover", "trigger-exit mover"}));
}

TEST(ContactTest, CollisionMatrixFiltersContactsAndFollowsLayerChangesAtOnce) {
  TestWorld tw;
  Project& project = tw->GetProject();
  const int player = project.LayerFromName("Player");
  const int ground = project.LayerFromName("Ground");
  const int trash = project.LayerFromName("Trash");
  project.SetLayersCollide(trash, ground, false);
  GameObject* floor = MakeFloor(tw.world());
  floor->SetLayer(ground);
  GameObject* unit = MakeSphere(tw.world(), "unit", {0, 0.5f, 0}, 0.5f);
  unit->SetLayer(player);
  auto* log = unit->AddComponent<ContactLog>();
  AddBody(unit);
  // Three units from the unit, so the two spheres never touch and each log concerns the floor
  // alone.
  GameObject* ghost = MakeSphere(tw.world(), "ghost", {3, 0.5f, 0}, 0.5f);
  ghost->SetLayer(trash);
  auto* ghostLog = ghost->AddComponent<ContactLog>();
  AddBody(ghost);

  tw.Seconds(0.5f);
  EXPECT_EQ(log->lines, (std::vector<std::string>{"collision-enter floor"}));
  EXPECT_TRUE(ghostLog->lines.empty());
  // The sphere started resting on the surface at y = 0; with its centre below -0.5 it is wholly
  // underneath.
  EXPECT_LT(ghost->GetTransform().Position().y, -0.5f) << "falls through a layer it does not collide with";

  unit->SetLayer(trash);  // a dead unit
  // Checked before another step: the change of layer itself sends the exit.
  EXPECT_EQ(log->lines, (std::vector<std::string>{"collision-enter floor", "collision-exit floor"}));
  tw.Seconds(0.5f);
  EXPECT_EQ(log->lines.size(), 2u);
  EXPECT_LT(unit->GetTransform().Position().y, -0.5f);
}

// Deactivates whatever enters it.
class Bouncer : public Behaviour {
 public:
  void OnTriggerEnter(Collider& other) override { other.GetGameObject().SetActive(false); }
};

TEST(ContactTest, HandlersMayDeactivateObjectsWhileContactsAreDelivered) {
  TestWorld tw;
  GameObject* gate = MakeBox(tw.world(), "gate", {0, 0, 0}, {4, 2, 2}, true);
  // Added before the log, so that it handles each enter first.
  gate->AddComponent<Bouncer>();
  auto* gateLog = gate->AddComponent<ContactLog>();
  for (const char* name : {"a", "b"}) {
    // Both spheres lie wholly inside the gate, which spans x from -2 to 2, and a gap of 1 keeps
    // them from touching each other.
    GameObject* m = MakeSphere(tw.world(), name, {name[0] == 'a' ? -1.0f : 1.0f, 0, 0}, 0.5f);
    m->AddComponent<ContactLog>();
    AddBody(m, true);
  }
  tw->Step(0.02f);
  // the bouncer runs first; the exit it causes waits until the enter has reached the log too
  EXPECT_EQ(gateLog->lines, (std::vector<std::string>{"trigger-enter a", "trigger-exit a", "trigger-enter b",
                                                      "trigger-exit b"}));
  tw->Step(0.02f);
  // The deactivated spheres must neither enter again nor send their exit twice.
  EXPECT_EQ(gateLog->lines.size(), 4u);
}

}  // namespace
