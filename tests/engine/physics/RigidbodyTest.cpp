/*
 * Runs bodies through real simulation steps and compares where they end up, and how fast they
 * move, with values worked out by hand. The tests cover resting, forces, constraints, kinematic
 * switching, bodies within an object hierarchy, sleeping, loading from scene data and
 * repeatability. Each test builds its own TestWorld, so no state passes between them. Settled
 * positions get a tolerance, while poses that must not change at all are compared exactly.
 */
#include <gtest/gtest.h>

#include "tests/engine/physics/PhysicsFixtures.h"

using namespace engine;
using namespace physics_test;

namespace {

struct RestCase {
  const char* name;
  ColliderShape shape;
  float scale;
  float restY;  // floor top + the shape's half height
};

class RestTest : public testing::TestWithParam<RestCase> {};

TEST_P(RestTest, FallingBodyComesToRestOnTheFloor) {
  TestWorld tw;
  MakeFloor(tw.world());
  GameObject* go = tw->CreateObject(GetParam().name);
  go->GetTransform().SetPosition({0, 3, 0});
  // The scale is set on the transform and not in the collider sizes, so the resting height shows
  // whether the simulated shape follows it.
  go->GetTransform().SetLocalScale(Vec3(GetParam().scale));
  switch (GetParam().shape) {
    case ColliderShape::Box:
      go->AddComponent<BoxCollider>()->SetSize({1, 1, 1});
      break;
    case ColliderShape::Sphere:
      go->AddComponent<SphereCollider>()->SetRadius(0.5f);
      break;
    case ColliderShape::Capsule: {
      auto* c = go->AddComponent<CapsuleCollider>();
      c->SetRadius(0.3f);
      // The height includes the rounded ends: a height of 2.0 rests with its centre at 1.0,
      // whatever the radius.
      c->SetHeight(2.0f);
      break;
    }
  }
  Rigidbody* rb = AddBody(go);
  tw.Seconds(0.3f);
  // An early look while the body is still in the air. Without it, a body created at its resting
  // place would pass too.
  EXPECT_LT(go->GetTransform().Position().y, 2.7f) << "falls under gravity";
  tw.Seconds(3.0f);
  EXPECT_NEAR(go->GetTransform().Position().y, GetParam().restY, 0.02f);
  // The right height alone could be a moment in passing, so the speed must have died down as well.
  EXPECT_LT(glm::length(rb->Velocity()), 0.05f);
}

// The scaled box rests at 2 * 1 / 2 = 1.0 and the scaled capsule at 0.5 * 2.0 / 2 = 0.5.
INSTANTIATE_TEST_SUITE_P(Shapes, RestTest,
                         testing::Values(RestCase{"box", ColliderShape::Box, 1, 0.5f},
                                         RestCase{"sphere", ColliderShape::Sphere, 1, 0.5f},
                                         RestCase{"capsule", ColliderShape::Capsule, 1, 1.0f},
                                         RestCase{"scaledBox", ColliderShape::Box, 2, 1.0f},
                                         RestCase{"scaledCapsule", ColliderShape::Capsule, 0.5f, 0.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

// The torque flag chooses both the call and the velocity that is read back; expectedChange is the
// change along z, the axis of the push.
struct ForceCase {
  const char* name;
  ForceMode mode;
  bool torque;
  float mass;
  float amount;
  float expectedChange;
};

class ForceTest : public testing::TestWithParam<ForceCase> {};

TEST_P(ForceTest, InstantForcesChangeVelocityByMassAsTheirModeSays) {
  const ForceCase& c = GetParam();
  TestWorld tw;
  GameObject* go = MakeSphere(tw.world(), "ball", {0, 5, 0}, 0.5f);  // inertia 2/5 m r^2
  Rigidbody* rb = AddBody(go, false, false);
  rb->SetMass(c.mass);
  rb->SetVelocity({1, 0, 0});
  tw.Frames(2);
  const Vec3 dir(0, 0, 1);
  // No step runs between the push and the reading, so these modes must change the velocity at
  // once.
  if (c.torque)
    rb->AddTorque(dir * c.amount, c.mode);
  else
    rb->AddForce(dir * c.amount, c.mode);
  const Vec3 v = c.torque ? rb->AngularVelocity() : rb->Velocity();
  EXPECT_NEAR(v.z, c.expectedChange, 1e-4f);
  if (!c.torque) {
    EXPECT_NEAR(v.x, 1.0f, 1e-4f) << "other axes keep their velocity";
  }
}

// An impulse is divided by the mass, 10 / 2 = 5, or by the inertia, 2/5 * 2 * 0.5^2 = 0.2, so 1 /
// 0.2 = 5. A velocity change ignores both and arrives as given.
INSTANTIATE_TEST_SUITE_P(
    Modes, ForceTest,
    testing::Values(ForceCase{"impulse", ForceMode::Impulse, false, 2, 10, 5},
                    ForceCase{"velocityChange", ForceMode::VelocityChange, false, 2, 10, 10},
                    ForceCase{"torqueImpulse", ForceMode::Impulse, true, 2, 1, 5},
                    ForceCase{"torqueVelocityChange", ForceMode::VelocityChange, true, 2, 3, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RigidbodyTest, ContinuousForceActsOverTheStep) {
  TestWorld tw;
  Rigidbody* rb = AddBody(MakeSphere(tw.world(), "ball", {0, 5, 0}, 0.5f), false, false);
  rb->SetMass(2);
  tw->Step(0.02f);
  // Unlike the instant modes, this one builds up over the step: 100 / 2 * 0.02 = 1.
  rb->AddForce({0, 0, 100}, ForceMode::Force);
  tw->Step(0.02f);
  EXPECT_NEAR(rb->Velocity().z, 100.0f / 2 * 0.02f, 1e-4f);
  // Acceleration leaves the mass out, so it adds 100 * 0.02 = 2 to the 1 already there.
  rb->AddForce({0, 0, 100}, ForceMode::Acceleration);
  tw->Step(0.02f);
  EXPECT_NEAR(rb->Velocity().z, 1.0f + 100.0f * 0.02f, 1e-4f);
  // A step without a new force: the speed must stay at 3, neither growing by a force left over nor
  // dropping.
  tw->Step(0.02f);
  EXPECT_NEAR(rb->Velocity().z, 3.0f, 1e-4f) << "forces last one step";
}

TEST(RigidbodyTest, ConstraintsFreezeTheirAxes) {
  TestWorld tw;
  Rigidbody* rb = AddBody(MakeSphere(tw.world(), "ball", {0, 5, 0}, 0.5f));
  RigidbodyConstraints c;
  // Gravity is on in this test, so the frozen y axis has to hold against both the fall and the y
  // part of the push below.
  c.freezePositionY = true;
  c.freezeRotationX = true;
  c.freezeRotationZ = true;
  rb->SetConstraints(c);
  rb->AddForce({1, 1, 1}, ForceMode::VelocityChange);
  rb->AddTorque({1, 1, 1}, ForceMode::VelocityChange);
  tw.Seconds(0.5f);
  EXPECT_NEAR(rb->GetTransform().Position().y, 5.0f, 1e-4f) << "no fall with y frozen";
  EXPECT_NEAR(rb->Velocity().x, 1.0f, 1e-3f);
  EXPECT_EQ(rb->AngularVelocity().x, 0.0f);
  // The free axis keeps its spin; the wider tolerance leaves room for a little loss over half a
  // second.
  EXPECT_NEAR(rb->AngularVelocity().y, 1.0f, 0.05f);
  EXPECT_EQ(rb->AngularVelocity().z, 0.0f);
}

TEST(RigidbodyTest, KinematicBodyIgnoresGravityAndSwitchesAtRunTime) {
  TestWorld tw;
  Rigidbody* rb = AddBody(MakeSphere(tw.world(), "ball", {0, 5, 0}, 0.5f), true);
  tw.Seconds(0.5f);
  // Exact, since a kinematic body must not be moved by the simulation even slightly.
  EXPECT_EQ(rb->GetTransform().Position().y, 5.0f);
  rb->SetKinematic(false);
  tw.Seconds(0.5f);
  EXPECT_LT(rb->GetTransform().Position().y, 4.0f);
  // Switched while falling: the speed gathered so far must not carry the body on, which the exact
  // comparison below checks.
  rb->SetKinematic(true);
  const float y = rb->GetTransform().Position().y;
  tw.Seconds(0.5f);
  EXPECT_EQ(rb->GetTransform().Position().y, y);
}

TEST(RigidbodyTest, MovePositionCarriesKinematicBodyAndPushesDynamicOnes) {
  TestWorld tw;
  MakeFloor(tw.world());
  GameObject* pusher = MakeBox(tw.world(), "pusher", {-3, 0.5f, 0}, {1, 1, 1});
  Rigidbody* kin = AddBody(pusher, true);
  GameObject* crate = MakeBox(tw.world(), "crate", {0, 0.5f, 0}, {1, 1, 1});
  AddBody(crate);
  for (int i = 1; i <= 60; ++i) {
    // Each target is computed from i and not added to the last position, so rounding doesn't pile
    // up. After 60 steps of 0.05 the pusher stands at x = 0.
    kin->MovePosition({-3 + i * 0.05f, 0.5f, 0});
    tw->Step(0.02f);
  }
  EXPECT_NEAR(pusher->GetTransform().Position().x, 0.0f, 1e-4f) << "transform follows after the step";
  // The pusher's front ends at 0.5, so a crate of half width 0.5 belongs near x = 1; the limit of
  // 0.8 allows for some overlap in the contact.
  EXPECT_GT(crate->GetTransform().Position().x, 0.8f) << "the crate was pushed ahead";
}

TEST(RigidbodyTest, ChildCollidersBelongToTheNearestBodyAbove) {
  TestWorld tw;
  MakeFloor(tw.world());
  GameObject* root = tw->CreateObject("root");
  root->GetTransform().SetPosition({0, 4, 0});
  Rigidbody* rb = AddBody(root);
  // The log sits on the root, which has no collider of its own, so whatever it records must come
  // from a child's contact.
  auto* rootLog = root->AddComponent<ContactLog>();
  GameObject* foot = MakeBox(tw.world(), "foot", {0, 0, 0}, {1, 1, 1});
  foot->GetTransform().SetParent(&root->GetTransform(), false);
  foot->GetTransform().SetLocalPosition({0, -1, 0});
  GameObject* hand = MakeSphere(tw.world(), "hand", {0, 0, 0}, 0.2f);
  hand->GetTransform().SetParent(&root->GetTransform(), false);
  hand->GetTransform().SetLocalPosition({2, 0, 0});
  Rigidbody* handBody = AddBody(hand, true);
  GameObject* wall = MakeBox(tw.world(), "wall", {10, 0, 0}, {1, 1, 1});

  // The foot has no body and falls to the root's, the hand's own body comes before the root's, and
  // the wall has none above it. This holds before the first step.
  EXPECT_EQ(foot->GetComponent<Collider>()->AttachedRigidbody(), rb);
  EXPECT_EQ(hand->GetComponent<Collider>()->AttachedRigidbody(), handBody);
  EXPECT_EQ(wall->GetComponent<Collider>()->AttachedRigidbody(), nullptr);

  tw.Seconds(3.0f);
  // the root's foot (1 below it, half height 0.5) stands on the floor
  EXPECT_NEAR(root->GetTransform().Position().y, 1.5f, 0.02f);
  EXPECT_EQ(rootLog->Count("collision-enter"), 1) << "the root hears its child's contact";
  // The hand has local y = 0, so it must end at the root's height although its own body is
  // kinematic.
  EXPECT_NEAR(hand->GetTransform().Position().y, 1.5f, 0.02f) << "the kinematic child rides along";

  // without the body the child collider becomes static
  rb->SetEnabled(false);
  // Read without a step in between: a disabled body must drop out of the search for an owner at
  // once.
  EXPECT_EQ(foot->GetComponent<Collider>()->AttachedRigidbody(), nullptr);
}

TEST(RigidbodyTest, RagdollPartsToggledByCodeFallAndFreeze) {
  TestWorld tw;
  MakeFloor(tw.world());
  GameObject* root = tw->CreateObject("root");
  root->GetTransform().SetPosition({0, 3, 0});
  GameObject* spine = MakeBox(tw.world(), "spine", {0, 0, 0}, {0.5f, 0.5f, 0.5f});
  spine->GetTransform().SetParent(&root->GetTransform(), false);
  GameObject* head = MakeSphere(tw.world(), "head", {0, 0, 0}, 0.2f);
  head->GetTransform().SetParent(&spine->GetTransform(), false);
  head->GetTransform().SetLocalPosition({2, 0, 0});
  // the head's body registers before the spine's: the write-back order must still put parents first
  Rigidbody* headBody = AddBody(head, true);
  // All three bodies start kinematic and the colliders are off, so the parts simply follow their
  // parents: the head stays at 2 along x from the root at height 3.
  Rigidbody* spineBody = AddBody(spine, true);
  Rigidbody* rootBody = AddBody(root, true);
  for (Collider* c : {spine->GetComponent<Collider>(), head->GetComponent<Collider>()}) c->SetEnabled(false);
  tw.Seconds(0.5f);
  EXPECT_EQ(head->GetTransform().Position(), Vec3(2, 3, 0));

  // ragdoll on: the parts fall on their own, the root stays
  for (Rigidbody* rb : {spineBody, headBody}) rb->SetKinematic(false);
  for (Collider* c : {spine->GetComponent<Collider>(), head->GetComponent<Collider>()}) c->SetEnabled(true);
  // Spine and head are parent and child as transforms but separate as bodies. The spine alone gets
  // a push, so a child wrongly carried by its parent would show as a shift of the head's x below.
  spineBody->AddForce({-2, 0, 0}, ForceMode::VelocityChange);  // the head must not be dragged along
  tw.Seconds(3.0f);
  EXPECT_EQ(root->GetTransform().Position(), Vec3(0, 3, 0));
  // Each part rests on its own shape: half the edge of 0.5 for the spine, the radius of 0.2 for
  // the head.
  EXPECT_NEAR(spine->GetTransform().Position().y, 0.25f, 0.02f);
  EXPECT_NEAR(head->GetTransform().Position().y, 0.2f, 0.02f);
  EXPECT_LT(spine->GetTransform().Position().x, -1.0f);
  EXPECT_NEAR(head->GetTransform().Position().x, 2.0f, 0.05f);

  // ragdoll off: the parts hold still where they lie
  for (Rigidbody* rb : {spineBody, headBody}) rb->SetKinematic(true);
  for (Collider* c : {spine->GetComponent<Collider>(), head->GetComponent<Collider>()}) c->SetEnabled(false);
  // Taken after the switch back to kinematic, with the colliders already off, so only the
  // kinematic state keeps the part from sinking through the floor.
  const Vec3 lying = head->GetTransform().Position();
  tw.Seconds(0.5f);
  EXPECT_EQ(head->GetTransform().Position(), lying);
  // The root's body was kinematic throughout and must not count as asleep, however long it has
  // stood still.
  EXPECT_FALSE(rootBody->IsSleeping());
}

TEST(RigidbodyTest, SleepingBodyWakesWhenTheStaticFloorUnderItMoves) {
  TestWorld tw;
  GameObject* floor = MakeFloor(tw.world());
  Rigidbody* rb = AddBody(MakeBox(tw.world(), "crate", {0, 0.5f, 0}, {1, 1, 1}));
  tw.Seconds(4.0f);
  // The body must really be asleep here, or the rest of the test would not show that it wakes.
  ASSERT_TRUE(rb->IsSleeping());
  // Moves the floor's top from 0 to -3, so the crate should land with its centre at -3 + 0.5 =
  // -2.5. If it slept on, it would hang at its old height.
  floor->GetTransform().SetPosition({0, -3.5f, 0});
  tw.Seconds(1.0f);
  EXPECT_NEAR(rb->GetTransform().Position().y, -2.5f, 0.02f);
}

TEST(RigidbodyTest, FieldsLoadFromSceneData) {
  TestWorld tw;
  std::vector<DataError> errors;
  const Json scene = Json::parse(R"({"objects": [{"name": "unit", "components": [
      {"type": "Rigidbody", "mass": 3, "useGravity": false, "isKinematic": true,
       "constraints": {"freezeRotationX": true, "freezePositionZ": true}, "drag": 0.5},
      {"type": "CapsuleCollider", "center": [0, 0.9, 0], "radius": 0.3, "height": 1.8, "direction": "Z",
       "isTrigger": true},
      {"type": "SphereCollider", "radius": 0.25},
      {"type": "BoxCollider", "size": [1, 2, 3]}]}]})");
  ASSERT_NE(tw.LoadSceneJson(scene, "S", LoadSceneMode::Single, &errors), nullptr);
  // The message is evaluated only when the assertion fails, so errors[0] is not read from an empty
  // list.
  ASSERT_TRUE(errors.empty()) << errors[0].ToString();
  GameObject* unit = tw->Find("unit");
  ASSERT_NE(unit, nullptr);
  auto* rb = unit->GetComponent<Rigidbody>();
  EXPECT_EQ(rb->Mass(), 3.0f);
  EXPECT_FALSE(rb->UseGravity());
  EXPECT_TRUE(rb->IsKinematic());
  EXPECT_TRUE(rb->Constraints().freezeRotationX);
  EXPECT_TRUE(rb->Constraints().freezePositionZ);
  // This axis is not named in the data, so it must keep its default while its neighbours are set.
  EXPECT_FALSE(rb->Constraints().freezeRotationY);
  EXPECT_EQ(rb->Drag(), 0.5f);
  auto* capsule = unit->GetComponent<CapsuleCollider>();
  EXPECT_EQ(capsule->Direction(), CapsuleDirection::Z);
  EXPECT_TRUE(capsule->IsTrigger());
  // 0.9 and 1.8 have no exact binary form, hence the comparison with a tolerance here.
  EXPECT_FLOAT_EQ(capsule->Center().y, 0.9f);
  EXPECT_FLOAT_EQ(capsule->Height(), 1.8f);
  EXPECT_EQ(capsule->AttachedRigidbody(), rb);
  EXPECT_FLOAT_EQ(unit->GetComponent<SphereCollider>()->Radius(), 0.25f);
  EXPECT_EQ(unit->GetComponent<BoxCollider>()->Size(), Vec3(1, 2, 3));
}

TEST(RigidbodyTest, SameSetupSimulatesTheSameWay) {
  // Every call builds a fresh world, so nothing but the setup can influence the outcome.
  const auto run = [] {
    TestWorld tw;
    MakeFloor(tw.world());
    std::vector<Transform*> balls;
    for (int i = 0; i < 20; ++i) {
      // Balls of diameter 0.8 start 0.9 apart in height, so none touch at first. The small
      // sideways offsets make them collide off centre as they pile up, where a difference in
      // contact order would spread.
      GameObject* b = MakeSphere(tw.world(), "b", {0.3f * (i % 4), 1.0f + i * 0.9f, 0.2f * (i % 3)}, 0.4f);
      AddBody(b);
      balls.push_back(&b->GetTransform());
    }
    tw.Seconds(2.0f);
    std::vector<float> out;
    for (Transform* t : balls) {
      out.push_back(t->Position().x);
      out.push_back(t->Position().y);
      out.push_back(t->Position().z);
    }
    return out;
  };
  // Compared exactly on purpose: a tolerance would hide the first small drift between two runs.
  EXPECT_EQ(run(), run());
}

}  // namespace
