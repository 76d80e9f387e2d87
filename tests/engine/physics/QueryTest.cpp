/*
 * Checks raycasts, sphere overlaps and collider bounds against geometry worked out by hand. Rays
 * go into small worlds and are filtered by layer, trigger setting and length, or are cast again
 * after code or the simulation has moved an object. The parameterised tests take their rows from
 * the tables below them, and each row's name becomes part of the test name.
 */
#include <gtest/gtest.h>

#include "tests/engine/physics/PhysicsFixtures.h"

using namespace engine;
using namespace physics_test;

namespace {

// Two boxes in line on the z axis, differing in layer and in being a trigger, so that a mask or a
// trigger setting can take away one and leave the other.
class QueryTest : public testing::Test {
 protected:
  void SetUp() override {
    near_ = MakeBox(tw.world(), "near", {0, 0, 5}, {1, 1, 1}, true);  // trigger, front face at z = 4.5
    near_->SetLayer(8);
    far_ = MakeBox(tw.world(), "far", {0, 0, 10}, {1, 1, 1});  // front face at z = 9.5
    far_->SetLayer(9);
  }
  TestWorld tw;
  GameObject* near_ = nullptr;
  GameObject* far_ = nullptr;
};

struct RayCase {
  const char* name;
  int mask;
  QueryTriggers triggers;
  float maxDistance;
  const char* hit;  // null: nothing
  float distance;
};

class RayMaskTest : public QueryTest, public testing::WithParamInterface<RayCase> {};

TEST_P(RayMaskTest, LayerMaskTriggersAndLengthFilterTheRay) {
  const RayCase& c = GetParam();
  // The direction has length 2 while the expected distances are in world units, so the query must
  // not scale its result by that length.
  auto hit = Physics::Raycast(tw.world(), {0, 0, 0}, {0, 0, 2}, c.maxDistance, c.mask, c.triggers);
  if (!c.hit) {
    EXPECT_FALSE(hit.has_value());
    return;
  }
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->gameObject->Name(), c.hit);
  EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
  // The ray starts at the origin and runs along z, so the z of the hit point equals the distance.
  EXPECT_NEAR(hit->point.z, c.distance, 1e-3f);
  EXPECT_NEAR(hit->normal.z, -1.0f, 1e-3f);
  EXPECT_EQ(hit->collider, hit->gameObject->GetComponent<Collider>());
}

// The mask 1 << 9 admits only the far box, and the inverted mask clears both layers in use. A
// length of 4.0 ends before the near face at 4.5, so even the closer box is missed.
INSTANTIATE_TEST_SUITE_P(
    Cases, RayMaskTest,
    testing::Values(
        RayCase{"all", kAllLayers, QueryTriggers::Collide, kInfiniteDistance, "near", 4.5f},
        RayCase{"farLayerOnly", 1 << 9, QueryTriggers::Collide, kInfiniteDistance, "far", 9.5f},
        RayCase{"ignoreTriggers", kAllLayers, QueryTriggers::Ignore, kInfiniteDistance, "far", 9.5f},
        RayCase{"otherLayers", ~((1 << 8) | (1 << 9)), QueryTriggers::Collide, kInfiniteDistance, nullptr, 0},
        RayCase{"tooShort", kAllLayers, QueryTriggers::Collide, 4.0f, nullptr, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(QueryTest, RaycastAllSortsByDistance) {
  // Seen from z = 20 the far box comes first: its face at 10.5 is 9.5 away, and the near box's
  // face at 5.5 is 14.5 away. The near box was created first, so creation order would fail here.
  auto hits = Physics::RaycastAll(tw.world(), {0, 0, 20}, {0, 0, -1});
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].gameObject, far_);
  EXPECT_NEAR(hits[0].distance, 9.5f, 1e-3f);
  EXPECT_EQ(hits[1].gameObject, near_);
  EXPECT_NEAR(hits[1].distance, 14.5f, 1e-3f);
}

// The kinematic flag counts only when body is set; viaParent moves the parent instead of the box
// itself.
struct MoveCase {
  const char* name;
  bool body;
  bool kinematic;
  bool viaParent;
};

class MovedByCodeTest : public testing::TestWithParam<MoveCase> {};

TEST_P(MovedByCodeTest, NextRaycastSeesTheNewPoseWithoutAStep) {
  const MoveCase& c = GetParam();
  TestWorld tw;
  GameObject* parent = tw->CreateObject("parent");
  GameObject* box = MakeBox(tw.world(), "box", {0, 0, 5}, {1, 1, 1});
  box->GetTransform().SetParent(&parent->GetTransform());
  if (c.body) AddBody(box, c.kinematic, false);
  // The only step in this test. It runs before the moves, so the later rays must pick up the new
  // poses without help from the simulation.
  tw->Step(0.02f);
  const auto ray = [&] { return Physics::Raycast(tw.world(), {0, 0, 0}, {0, 0, 1}); };
  ASSERT_TRUE(ray().has_value());
  EXPECT_NEAR(ray()->distance, 4.5f, 1e-3f);
  Transform& moved = c.viaParent ? parent->GetTransform() : box->GetTransform();
  // A relative move works for both targets, which start at different places. Either way the box
  // shifts by 3, and its front face goes from 4.5 to 7.5.
  moved.SetPosition(moved.Position() + Vec3(0, 0, 3));
  ASSERT_TRUE(ray().has_value());
  EXPECT_NEAR(ray()->distance, 7.5f, 1e-3f);
  // Raised by 5, the box has its underside at y = 4.5, clear of the ray along y = 0.
  moved.SetPosition(moved.Position() + Vec3(0, 5, 0));
  EXPECT_FALSE(ray().has_value());
}

INSTANTIATE_TEST_SUITE_P(Objects, MovedByCodeTest,
                         testing::Values(MoveCase{"static", false, false, false},
                                         MoveCase{"staticViaParent", false, false, true},
                                         MoveCase{"kinematic", true, true, false},
                                         MoveCase{"dynamic", true, false, false},
                                         MoveCase{"dynamicViaParent", true, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PhysicsQueryTest, RaycastSeesBodiesWhereTheLastStepLeftThem) {
  TestWorld tw;
  MakeFloor(tw.world());
  GameObject* ball = MakeSphere(tw.world(), "ball", {0, 10, 0}, 0.5f);
  AddBody(ball);
  tw.Seconds(0.5f);
  const float y = ball->GetTransform().Position().y;
  // Makes sure that the ball has really fallen; otherwise the ray would prove nothing about poses
  // after a step.
  ASSERT_LT(y, 9.0f);
  auto hit = Physics::Raycast(tw.world(), {0, 20, 0}, {0, -1, 0});
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->gameObject, ball);
  EXPECT_EQ(hit->rigidbody, ball->GetComponent<Rigidbody>());
  EXPECT_NEAR(hit->point.y, y + 0.5f, 1e-3f);
}

TEST(PhysicsQueryTest, OverlapSphereFindsTouchingCollidersInCreationOrder) {
  TestWorld tw;
  MakeSphere(tw.world(), "c", {0, 0, 2.4f}, 0.5f);  // its surface is 1.9 away
  MakeBox(tw.world(), "a", {1.8f, 0, 0}, {1, 1, 1});
  MakeSphere(tw.world(), "b", {0, -1.8f, 0}, 0.5f, true);
  GameObject* d = tw->CreateObject("d");
  d->GetTransform().SetPosition({-1.5f, 0, 0});
  auto* cap = d->AddComponent<CapsuleCollider>();
  cap->SetRadius(0.2f);
  cap->SetHeight(4.0f);
  cap->SetDirection(CapsuleDirection::Z);  // its surface is 1.3 away, like the others
  AddBody(d, true);
  MakeBox(tw.world(), "e", {0, 0, -1.8f}, {1, 1, 1})->SetLayer(3);

  const auto names = [](const std::vector<Collider*>& cs) {
    std::vector<std::string> out;
    for (Collider* col : cs) out.push_back(col->GetGameObject().Name());
    return out;
  };
  EXPECT_EQ(names(Physics::OverlapSphere(tw.world(), {0, 0, 0}, 1.0f)), (std::vector<std::string>{}));
  EXPECT_EQ(names(Physics::OverlapSphere(tw.world(), {0, 0, 0}, 1.35f)),
            (std::vector<std::string>{"a", "b", "d", "e"}));
  // Clearing bit 3 drops "e" and ignoring triggers drops "b". The order of the rest is still that
  // of creation.
  EXPECT_EQ(names(Physics::OverlapSphere(tw.world(), {0, 0, 0}, 1.35f, ~(1 << 3), QueryTriggers::Ignore)),
            (std::vector<std::string>{"a", "d"}));
}

TEST(PhysicsQueryTest, BoundsCoverScaledAndTurnedShapes) {
  TestWorld tw;
  GameObject* box = MakeBox(tw.world(), "box", {1, 0, 0}, {1, 2, 3});
  // Scale 2 makes the half extents 1, 2 and 3, and the quarter turn about y swaps x and z to give
  // 3, 2 and 1. Around x = 1 that spans -2 to 4.
  box->GetTransform().SetLocalScale(Vec3(2));
  box->GetTransform().SetEulerAngles({0, 90, 0});
  GameObject* ball = MakeSphere(tw.world(), "ball", {0, 5, 0}, 0.5f);
  // A sphere can't be stretched, so the largest scale counts on every axis: 0.5 * 3 = 1.5.
  ball->GetTransform().SetLocalScale({1, 3, 1});
  GameObject* pill = tw->CreateObject("pill");
  // The z scale doubles the length from 3 to 6, while the radius follows the other two axes and
  // stays 0.5.
  pill->GetTransform().SetLocalScale({1, 1, 2});
  auto* cap = pill->AddComponent<CapsuleCollider>();
  cap->SetRadius(0.5f);
  cap->SetHeight(3);
  cap->SetDirection(CapsuleDirection::Z);
  cap->SetCenter({0, 1, 0});

  const auto expectBounds = [](const Collider* c, Vec3 lo, Vec3 hi) {
    const Bounds b = c->Bounds();
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(b.min[i], lo[i], 1e-4f) << c->GetGameObject().Name() << " axis " << i;
      EXPECT_NEAR(b.max[i], hi[i], 1e-4f) << c->GetGameObject().Name() << " axis " << i;
    }
  };
  expectBounds(box->GetComponent<Collider>(), {-2, -2, -1}, {4, 2, 1});
  expectBounds(ball->GetComponent<Collider>(), {-1.5f, 3.5f, -1.5f}, {1.5f, 6.5f, 1.5f});
  expectBounds(cap, {-0.5f, 0.5f, -3}, {0.5f, 1.5f, 3});
  // the simulated shape has the same size: a ray down onto the pill stops at its top
  auto hit = Physics::Raycast(tw.world(), {0, 10, 2.9f}, {0, -1, 0});
  // The scaled pill reaches z = 3, so the ray at 2.9 meets its rounded end. At its unscaled length
  // it would end at 1.5 and be missed.
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->collider, cap);
}

}  // namespace
