/*
 * Exercises the transform hierarchy and the order in which behaviour hooks run. The transform
 * tests build small object trees in a TestWorld, write poses or change parents, and compare poses,
 * versions, child lists and activity with worked-out values or with a second way of doing the same
 * thing. The hook tests let behaviours append to one list through gHooks while whole frames run,
 * then compare that list from start to end. The pointer is shared state, so a hook test sets it
 * before its frames and clears it at its end.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/testing/TestWorld.h"

using namespace engine;

namespace {

// The tolerance absorbs float rounding, such as the tiny remainder a 90 degree turn leaves in a
// component that should be 0.
void ExpectNear(const Vec3& a, const Vec3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

// Holds plain pointers to transforms of one case's TestWorld, so it must not be used after that
// world is gone.
struct Chain {
  Transform* root;
  Transform* mid;
  Transform* leaf;
  Transform* other;  // a second root
};

// Writes without a read in between must still reach every descendant's pose and version.
struct WriteCase {
  const char* name;
  std::function<void(Chain&)> write;
  // The leaf's expected world position, worked out from the start pose the loop sets: middle at
  // (0, 1, 0), leaf at (0, 0, 1) and root at the origin.
  Vec3 leafPosition;
};

TEST(TransformTest, RepeatedWritesReachTheSubtree) {
  const std::vector<WriteCase> cases = {
      {"root twice",
       [](Chain& c) {
         c.root->SetLocalPosition({1, 0, 0});
         // Only the last write counts: (2,0,0) + (0,1,0) + (0,0,1) gives (2,1,1).
         c.root->SetLocalPosition({2, 0, 0});
       },
       {2, 1, 1}},
      {"leaf then root",
       [](Chain& c) {
         c.leaf->SetLocalPosition({0, 0, 5});
         c.root->SetLocalPosition({3, 0, 0});
       },
       {3, 1, 5}},
      {"mid then root turned",
       [](Chain& c) {
         c.mid->SetLocalPosition({0, 2, 0});
         // A turn of 90 degrees about y takes the leaf's offset (0,0,1) to (1,0,0) and leaves the
         // middle's (0,2,0) alone, hence (1,2,0).
         c.root->SetLocalEulerAngles({0, 90, 0});
       },
       {1, 2, 0}},
      {"world position set again after the parent's parent turned",
       [](Chain& c) {
         c.leaf->SetPosition({5, 5, 5});  // the parent's world-to-local matrix is kept
         c.root->SetLocalEulerAngles({0, 90, 0});
         // A world position is turned into a local one through the parent's inverse pose. Using
         // the matrix kept from the first SetPosition, before the root turned, would put the leaf
         // somewhere other than (7,1,2).
         c.leaf->SetPosition({7, 1, 2});
       },
       {7, 1, 2}},
      {"moved under another root",
       [](Chain& c) {
         c.root->SetLocalPosition({4, 0, 0});
         // With false the local pose (0,0,1) is kept, so the later write to the new root decides
         // the result: (10,0,-1) + (0,0,1) = (10,0,0). The earlier move of the old root must leave
         // no trace.
         c.leaf->SetParent(c.other, false);
         c.other->SetLocalPosition({10, 0, -1});
       },
       {10, 0, 0}},
      {"root moved again after the middle was read",
       [](Chain& c) {
         c.root->SetLocalPosition({1, 0, 0});
         ExpectNear(c.mid->Position(), {1, 1, 0});  // the middle is fresh, the leaf is not read
         // The middle is up to date here while the leaf below it is not, so the state of one must
         // not be taken for the state of the whole branch.
         c.root->SetLocalPosition({2, 0, 0});
       },
       {2, 1, 1}},
      {"world pose of the leaf set twice",
       [](Chain& c) {
         c.root->SetLocalPosition({1, 0, 0});
         c.leaf->SetPositionAndRotation({7, 7, 7}, Quat(1, 0, 0, 0));
         c.leaf->SetPositionAndRotation({8, 8, 8}, Quat(1, 0, 0, 0));
       },
       {8, 8, 8}},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    TestWorld tw;
    Chain c{};
    c.root = &tw->CreateObject("root")->GetTransform();
    c.mid = &tw->CreateObject("mid", c.root)->GetTransform();
    c.leaf = &tw->CreateObject("leaf", c.mid)->GetTransform();
    c.other = &tw->CreateObject("other")->GetTransform();
    c.mid->SetLocalPosition({0, 1, 0});
    c.leaf->SetLocalPosition({0, 0, 1});
    c.other->SetLocalPosition({10, 0, 1});
    ExpectNear(c.leaf->Position(), {0, 1, 1});  // every pose is fresh now
    // Taken after the read above, so a higher version later can only come from the write under
    // test.
    const uint64_t before = c.leaf->Version();
    tc.write(c);
    // Asked before the position is read: the version must show the write without a pose read to
    // bring it up to date.
    EXPECT_GT(c.leaf->Version(), before);
    ExpectNear(c.leaf->Position(), tc.leafPosition);
    const uint64_t after = c.leaf->Version();
    c.leaf->SetLocalPosition(c.leaf->LocalPosition());  // no change: the version stays
    EXPECT_EQ(c.leaf->Version(), after);
  }
}

// Two siblings get the same world poses, one through the plain call and one through a ParentSpace
// taken beforehand. The comparison is exact, without a tolerance, so both ways must arrive at the
// same bits, even under a turned and unevenly scaled parent.
TEST(TransformTest, AWorldPoseWriteInItsParentsSpaceGivesExactlyThePlainWritesPose) {
  TestWorld tw;
  Transform& parent = tw->CreateObject("parent")->GetTransform();
  parent.SetLocalPosition({1.5f, -2, 3.25f});
  parent.SetLocalEulerAngles({10, 33, -70});
  parent.SetLocalScale({0.5f, 2, 1.25f});
  Transform& plain = tw->CreateObject("plain", &parent)->GetTransform();
  Transform& shared = tw->CreateObject("shared", &parent)->GetTransform();
  Transform& root = tw->CreateObject("root")->GetTransform();
  // Taken once and used for every write below, which holds because the parent is not written again
  // after this line.
  const Transform::ParentSpace space = Transform::SpaceOf(&parent);
  const Transform::ParentSpace none = Transform::SpaceOf(nullptr);
  const Vec3 positions[] = {{0, 0, 0}, {7.1f, 0.3f, -4}, {-1e3f, 2e-3f, 5e2f}};
  // The last rotation is not of unit length (its squares add up to 0.95), so it shows whether both
  // ways normalize alike.
  const Quat rotations[] = {Quat(1, 0, 0, 0), math::EulerToQuat({12, -170, 45}),
                            Quat(0.2f, 0.9f, 0.1f, -0.3f)};
  for (const Vec3& p : positions)
    for (const Quat& q : rotations) {
      plain.SetPositionAndRotation(p, q);
      shared.SetPositionAndRotation(p, q, space);
      EXPECT_EQ(shared.LocalPosition(), plain.LocalPosition());
      EXPECT_EQ(shared.LocalRotation(), plain.LocalRotation());
      root.SetPositionAndRotation(p, q, none);
      // Without a parent the world pose is the local pose: the position comes back unchanged and
      // the rotation normalized.
      EXPECT_EQ(root.LocalPosition(), p);
      EXPECT_EQ(root.LocalRotation(), glm::normalize(q));
    }
  EXPECT_TRUE(shared.SetPositionAndRotation({9, 9, 9}, Quat(1, 0, 0, 0), space));
  const uint64_t version = shared.Version();
  // The result tells whether the pose changed. Repeating the pose returns false and must leave the
  // version alone, while a change of one coordinate, as in the next write, returns true and raises
  // it.
  EXPECT_FALSE(shared.SetPositionAndRotation({9, 9, 9}, Quat(1, 0, 0, 0), space)) << "the same pose again";
  EXPECT_EQ(shared.Version(), version);
  EXPECT_TRUE(shared.SetPositionAndRotation({9, 9, 8}, Quat(1, 0, 0, 0), space));
  EXPECT_GT(shared.Version(), version);
}

// Children leaving a long list from the front, the back or the middle leave the others in their
// order; the one that left comes last under its new parent, with its local pose (or its world pose).
TEST(TransformTest, ChildrenThatLeaveKeepTheOthersInOrder) {
  TestWorld tw;
  Transform& pool = tw->CreateObject("pool")->GetTransform();
  pool.SetLocalPosition({4, 0, 0});
  Transform& spare = tw->CreateObject("spare")->GetTransform();
  std::vector<Transform*> kids;
  for (int i = 0; i < 9; ++i) {
    kids.push_back(&tw->CreateObject("c" + std::to_string(i), &pool)->GetTransform());
    kids.back()->SetLocalPosition({0, static_cast<float>(i), 0});
  }
  std::vector<Transform*> left = kids, moved;
  // The order covers the positions in the list: c0 is the first, c8 the last, and c4 the middle of
  // the remaining c1 to c7. The later ones leave an already thinned list until c6 goes as the only
  // one left.
  for (const int leaves : {0, 8, 4, 5, 1, 3, 2, 7, 6}) {
    Transform* t = kids[static_cast<size_t>(leaves)];
    const bool worldStays = leaves % 2 == 0;
    t->SetParent(&spare, worldStays);
    std::erase(left, t);
    moved.push_back(t);
    EXPECT_EQ(pool.Children(), left) << "after c" << leaves;
    EXPECT_EQ(spare.Children(), moved) << "after c" << leaves;
    EXPECT_EQ(t->Parent(), &spare);
    // The pool stands at (4,0,0) and the spare parent at the origin. So c2, which keeps its world
    // pose, gets the local position (4,2,0), while c3, which keeps its local pose, stays at
    // (0,3,0).
    const Vec3 kept =
        worldStays ? Vec3(4, static_cast<float>(leaves), 0) : Vec3(0, static_cast<float>(leaves), 0);
    EXPECT_EQ(t->LocalPosition(), kept) << "c" << leaves;
  }
  // and back, taking the latest first (the way a pool plays its spare effects again)
  for (size_t i = moved.size(); i-- > 0;) {
    moved[i]->SetParent(&pool, false);
    EXPECT_EQ(spare.Children(), std::vector<Transform*>(moved.begin(), moved.begin() + static_cast<long>(i)));
    EXPECT_EQ(pool.Children().back(), moved[i]);
  }
}

// Moving a list together gives what moving its objects one by one gives: the lists of the old and
// the new parents in the same order, the same poses and the same activity.
TEST(TransformTest, ChildrenMovedTogetherEndAsMovedOneByOne) {
  struct Case {
    const char* name;
    bool targetActive, moversActive, worldStays, listedTwice;
  };
  const std::vector<Case> cases = {
      {"into an inactive spare, switched off", false, false, false, false},
      {"keeping the world pose", false, false, true, false},
      {"into an active parent", true, true, true, false},
      {"switched on into an inactive parent", false, true, false, false},  // activity changes
      {"one object listed twice", false, false, false, true},
  };
  // pool (c0..c7), other (d0, d1), a root r0 and the target with one child of its own
  auto state = [](const Case& c, bool together) {
    TestWorld tw;
    Transform& pool = tw->CreateObject("pool")->GetTransform();
    pool.SetLocalPosition({4, 0, 0});
    Transform& other = tw->CreateObject("other")->GetTransform();
    other.SetLocalPosition({0, 2, 0});
    Transform& target = tw->CreateObject("target")->GetTransform();
    target.SetLocalPosition({0, 0, 3});
    tw->CreateObject("s0", &target);
    std::vector<Transform*> all;
    for (int i = 0; i < 8; ++i)
      all.push_back(&tw->CreateObject("c" + std::to_string(i), &pool)->GetTransform());
    for (int i = 0; i < 2; ++i)
      all.push_back(&tw->CreateObject("d" + std::to_string(i), &other)->GetTransform());
    all.push_back(&tw->CreateObject("r0")->GetTransform());
    for (size_t i = 0; i < all.size(); ++i) {
      all[i]->SetLocalPosition({static_cast<float>(i), 1, 0});
      // Switches off every candidate, also those that stay behind, but not s0, which is not in
      // this list.
      if (!c.moversActive) all[i]->GetGameObject().SetActive(false);
    }
    target.GetGameObject().SetActive(c.targetActive);
    Transform* s0 = target.GetChild(0);
    // Mixes the sources: children of two parents in no sorted order, the root r0, and s0, which is
    // already a child of the target. Index 9 is d1 and index 10 is r0.
    std::vector<Transform*> list = {all[0], all[5], all[9], all[10], all[7], s0, all[2]};
    if (c.listedTwice) list.push_back(all[5]);
    if (together) {
      // With worldStays, c0 goes from (0,1,0) under the pool at (4,0,0) to (4,1,-3) under the
      // target at (0,0,3).
      Transform::SetParentOfAll(list, &target, c.worldStays);
    } else {
      for (Transform* t : list) t->SetParent(&target, c.worldStays);
    }
    std::vector<std::string> out;
    for (Transform* parent : {&pool, &other, &target}) {
      std::string line = parent->GetGameObject().Name() + ":";
      for (Transform* child : parent->Children()) {
        const Vec3 p = child->LocalPosition();
        line += " " + child->GetGameObject().Name() + "(" + std::to_string(p.x) + "," + std::to_string(p.y) +
                "," + std::to_string(p.z) + (child->GetGameObject().ActiveInHierarchy() ? ",on)" : ",off)");
      }
      out.push_back(line);
    }
    // Since r0 starts as a root, the world's list of roots has to end the same in both runs too.
    std::string roots = "roots:";
    for (const GameObject* r : tw->Roots()) roots += " " + r->Name();
    out.push_back(roots);
    return out;
  };
  for (const Case& c : cases) {
    const std::vector<std::string> oneByOne = state(c, false);
    EXPECT_EQ(state(c, true), oneByOne) << c.name;
    // Entry 2 is the target's line. Without this check two runs that moved nothing would compare
    // equal and pass.
    EXPECT_NE(oneByOne[2].find("c0("), std::string::npos) << c.name << ": the move took place";
  }
}

// The hooks write through this without a null check, so it must point to a live list while frames
// run. The lists are locals of the tests, which is why each test resets it before returning.
std::vector<std::string>* gHooks = nullptr;

// Overrides only the frame hook; its pass must keep calling it, and Start must still come first.
class FrameOnly : public Behaviour {
 public:
  void Start() override { gHooks->push_back(Name() + ".Start"); }
  void Update() override { gHooks->push_back(Name() + ".Update"); }
};

// Overrides nothing of the passes; Start still runs.
class StartOnly : public Behaviour {
 public:
  void Start() override { gHooks->push_back(Name() + ".Start"); }
};

// Overrides the after-frame hook below a class that overrides none.
class LateBelow : public StartOnly {
 public:
  void LateUpdate() override { gHooks->push_back(Name() + ".LateUpdate"); }
};

TEST(BehaviourHooksTest, OnlyOverriddenHooksRunAndEveryStartStillRuns) {
  std::vector<std::string> hooks;
  gHooks = &hooks;
  TestWorld tw;
  tw->CreateObject("f")->AddComponent<FrameOnly>();
  tw->CreateObject("s")->AddComponent<StartOnly>();
  tw->CreateObject("l")->AddComponent<LateBelow>();
  tw.Frames(3);
  // All Starts come before the first Update, and in every frame LateUpdate follows Update. After
  // its Start, s no longer appears because it overrides neither frame hook.
  const std::vector<std::string> expected = {"f.Start",      "s.Start",      "l.Start",
                                             "f.Update",     "l.LateUpdate", "f.Update",
                                             "l.LateUpdate", "f.Update",     "l.LateUpdate"};
  EXPECT_EQ(hooks, expected);
  gHooks = nullptr;
}

// Behaviours that leave a pass (empty hook, destroyed) leave the others in creation order, and one
// created later joins behind them.
TEST(BehaviourHooksTest, PassesKeepCreationOrderWhileBehavioursLeaveAndJoin) {
  std::vector<std::string> hooks;
  gHooks = &hooks;
  TestWorld tw;
  GameObject* a = tw->CreateObject("a");
  a->AddComponent<FrameOnly>();
  tw->CreateObject("s")->AddComponent<StartOnly>();
  tw->CreateObject("c")->AddComponent<FrameOnly>();
  tw.Frames(1);
  tw->Destroy(a);  // at the end of the next frame
  tw.Frames(1);
  tw->CreateObject("d")->AddComponent<FrameOnly>();
  tw->CreateObject("l")->AddComponent<LateBelow>();
  tw.Frames(2);
  // Frame 1 runs from a.Start to the first c.Update. Frame 2 still has a.Update, since the
  // destroyed object lives until that frame's end. Frame 3 starts d and l before any Update and
  // places d behind c, and frame 4 repeats the same order without the Starts.
  const std::vector<std::string> expected = {
      "a.Start", "s.Start",  "c.Start",  "a.Update",     "c.Update", "a.Update", "c.Update",    "d.Start",
      "l.Start", "c.Update", "d.Update", "l.LateUpdate", "c.Update", "d.Update", "l.LateUpdate"};
  EXPECT_EQ(hooks, expected);
  gHooks = nullptr;
}

}  // namespace
