/*
 * Checks the order of the behaviour hooks, the effect of activation and parents on them, and how
 * objects are destroyed, listed and found. Probe writes its hooks to a journal that the fixture
 * owns and reaches through a global pointer; a test acts on the world, runs frames and compares
 * what Take returns. Most of the timing rests on frames of 1/60 s against a fixed step of 0.02 s,
 * so the first frame of a world has no FixedUpdate. RootWatcher instead records the world's root
 * list from inside the destroy hook.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/scene/Type.h"
#include "engine/testing/TestWorld.h"

using namespace engine;

namespace {

// Not owned: it points to the journal of the running fixture and is null between tests. TearDown
// clears it before the fixture's members are destroyed, so hooks that run while the world goes
// away write nothing.
std::vector<std::string>* gJournal = nullptr;

// Writes every hook it receives to the journal, prefixed with its object's name.
class Probe : public Behaviour {
 public:
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void FixedUpdate() override { Note("FixedUpdate"); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }

 private:
  void Note(const char* hook) {
    if (gJournal) gJournal->push_back(Name() + "." + hook);
  }
};

class LifecycleTest : public testing::Test {
 protected:
  void SetUp() override {
    TypeRegistry::Get().Register<Probe>("LifecycleProbe");
    gJournal = &journal;
  }
  void TearDown() override { gJournal = nullptr; }
  // Empties the journal as it returns it, so each comparison sees only the hooks since the last
  // call. Tests also call it just to drop the lines of their setup.
  std::vector<std::string> Take() {
    auto out = journal;
    journal.clear();
    return out;
  }
  std::vector<std::string> journal;
  TestWorld tw;
};

using Lines = std::vector<std::string>;

TEST_F(LifecycleTest, HooksRunInDocumentedOrder) {
  GameObject* a = tw->CreateObject("a");
  a->AddComponent<Probe>();
  EXPECT_EQ(Take(), (Lines{"a.Awake", "a.OnEnable"}));

  tw.Frames(1);  // 1/60 s < fixed step 0.02: no fixed step in the first frame
  EXPECT_EQ(Take(), (Lines{"a.Start", "a.Update", "a.LateUpdate"}));

  tw.Frames(1);  // 2/60 s: one fixed step is due
  EXPECT_EQ(Take(), (Lines{"a.FixedUpdate", "a.Update", "a.LateUpdate"}));

  tw->Destroy(a);
  EXPECT_TRUE(Take().empty()) << "destruction waits for the end of the frame";
  // The third frame reaches 3/60 = 0.05 s, past the second fixed step at 0.04 s, hence one more
  // FixedUpdate. The object still gets its whole frame before it is disabled and destroyed.
  tw.Frames(1);
  EXPECT_EQ(Take(), (Lines{"a.FixedUpdate", "a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
}

TEST_F(LifecycleTest, ActivationFollowsParents) {
  GameObject* parent = tw->CreateObject("p");
  GameObject* child = tw->CreateObject("c", &parent->GetTransform());
  parent->SetActive(false);
  child->AddComponent<Probe>();
  EXPECT_TRUE(Take().empty()) << "no Awake while the parent is inactive";
  EXPECT_TRUE(child->ActiveSelf());
  EXPECT_FALSE(child->ActiveInHierarchy());

  parent->SetActive(true);
  EXPECT_EQ(Take(), (Lines{"c.Awake", "c.OnEnable"}));
  parent->SetActive(false);
  EXPECT_EQ(Take(), (Lines{"c.OnDisable"}));
  parent->SetActive(true);
  EXPECT_EQ(Take(), (Lines{"c.OnEnable"})) << "Awake runs once";

  // the component's own flag
  auto* probe = child->GetComponent<Probe>();
  probe->SetEnabled(false);
  EXPECT_EQ(Take(), (Lines{"c.OnDisable"}));
  tw.Frames(1);
  EXPECT_TRUE(Take().empty()) << "a disabled behaviour gets no frame hooks and no Start";
  probe->SetEnabled(true);
  // Start was held back while the behaviour was disabled and now comes before the first
  // FixedUpdate. This is the world's second frame, so one fixed step is due.
  tw.Frames(1);
  EXPECT_EQ(Take(), (Lines{"c.OnEnable", "c.Start", "c.FixedUpdate", "c.Update", "c.LateUpdate"}));
}

TEST_F(LifecycleTest, ReparentingUnderInactiveParentDisables) {
  GameObject* off = tw->CreateObject("off");
  off->SetActive(false);
  GameObject* a = tw->CreateObject("a");
  a->AddComponent<Probe>();
  Take();
  a->GetTransform().SetParent(&off->GetTransform());
  EXPECT_EQ(Take(), (Lines{"a.OnDisable"}));
  EXPECT_FALSE(a->ActiveInHierarchy());
}

TEST_F(LifecycleTest, CreationOrderDecidesUpdateOrder) {
  for (const char* n : {"x", "y", "z"}) tw->CreateObject(n)->AddComponent<Probe>();
  Take();
  tw.Frames(1);
  // The hooks go phase by phase: the three Starts come before the first Update, and the three
  // Updates before the first LateUpdate.
  EXPECT_EQ(Take(), (Lines{"x.Start", "y.Start", "z.Start", "x.Update", "y.Update", "z.Update",
                           "x.LateUpdate", "y.LateUpdate", "z.LateUpdate"}));
}

TEST_F(LifecycleTest, DestroyingParentDestroysChildrenAfterIt) {
  GameObject* p = tw->CreateObject("p");
  p->AddComponent<Probe>();
  GameObject* c = tw->CreateObject("c", &p->GetTransform());
  c->AddComponent<Probe>();
  tw.Frames(1);
  Take();
  Ref<GameObject> childRef(c);
  tw->Destroy(p);
  // IsAlive turns false as soon as destruction is asked for, while a Ref stays set until the
  // object is really gone at the end of the frame.
  EXPECT_FALSE(p->IsAlive());
  EXPECT_TRUE(childRef) << "the object is still there until the frame ends";
  tw.Frames(1);
  const Lines lines = Take();
  // Keeps the last four lines and leaves out the frame hooks before them. Both objects are
  // disabled before either is destroyed, the parent first each time.
  const Lines tail(lines.end() - 4, lines.end());
  EXPECT_EQ(tail, (Lines{"p.OnDisable", "c.OnDisable", "p.OnDestroy", "c.OnDestroy"}));
  EXPECT_FALSE(childRef);
  EXPECT_TRUE(childRef.IsDestroyed());
}

TEST_F(LifecycleTest, DelayedDestroyWaitsForGameTime) {
  GameObject* a = tw->CreateObject("a");
  Ref<GameObject> ref(a);
  tw->Destroy(a, 0.5f);
  // 0.45 s is 27 frames and the next 0.1 s makes 33, so the checks lie on either side of frame 30,
  // where 0.5 s is reached.
  tw.Seconds(0.45f);
  EXPECT_TRUE(ref);
  tw.Seconds(0.1f);
  EXPECT_FALSE(ref);
}

// Roots leave the world's list in any order (scene unloads go first to last); what stays keeps its
// order, and behaviours destroyed before their first frame never start.
TEST_F(LifecycleTest, ManyRootsLeaveInAnyOrder) {
  // Keeps the pointers of destroyed roots as well, so after the loop only the entries of surviving
  // roots may be dereferenced. Of the 300 roots, 100 go at once and 50 at the end of the frame
  // (151, 154 and so on up to 298); 150 remain.
  std::vector<GameObject*> all;
  for (int i = 0; i < 300; ++i) {
    all.push_back(tw->CreateObject("r" + std::to_string(i)));
    all.back()->AddComponent<Probe>();
  }
  std::vector<GameObject*> expected;
  for (int i = 0; i < 300; ++i) {
    if (i % 3 == 0)
      tw->DestroyImmediate(all[i]);  // first to last, at once
    else if (i % 3 == 1 && i > 150)
      tw->Destroy(all[i]);  // at the end of the frame
    else
      expected.push_back(all[i]);
  }
  // a root that becomes a child and a root again goes to the end of the list
  all[2]->GetTransform().SetParent(&all[5]->GetTransform());
  all[2]->GetTransform().SetParent(nullptr);
  std::erase(expected, all[2]);
  expected.push_back(all[2]);
  // Drops the setup lines, including those of the roots destroyed at once, so that the journal
  // holds only the frame that follows.
  Take();
  tw.Frames(1);
  EXPECT_EQ(tw->Roots(), expected);
  const Lines lines = Take();
  // r4 survives because 4 % 3 is 1 but 4 is not above 150. Whole lines are compared, so
  // "r40.Start" does not count.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "r4.Start"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "r3.Start"), 0) << "destroyed before its first frame";
  EXPECT_EQ(tw->Find("r297"), nullptr);
  EXPECT_EQ(tw->Find("r299"), all[299]);
  EXPECT_EQ(tw->Find("r298"), nullptr);
  EXPECT_EQ(tw->Find("r149"), all[149]);
  EXPECT_EQ(tw->FindObjectsOfType<Probe>().size(), expected.size());
  tw->Destroy(expected.back());
  tw.Frames(1);
  expected.pop_back();
  EXPECT_EQ(tw->Roots(), expected);
}

// Records, when it goes away, how many roots the world lists and whether each of them is still alive.
class RootWatcher : public Behaviour {
 public:
  // Static because the results are read after the watchers themselves are gone. They outlive a
  // test too, so they must be reset before the unload that is to be measured.
  static inline std::vector<size_t> seen;
  static inline bool sawGone = false;
  // The watcher's own object is still listed and counted here, but it is already being destroyed,
  // so it is left out of the check for dead roots.
  void OnDestroy() override {
    const auto& roots = GetWorld().Roots();
    seen.push_back(roots.size());
    for (GameObject* g : roots)
      if (!g || (g != &GetGameObject() && !g->IsAlive())) sawGone = true;
  }
};

// An unloaded scene's roots leave while the other scenes' roots, interleaved with them, keep their order;
// each destroy hook sees only the roots that are still there.
TEST_F(LifecycleTest, UnloadedSceneLeavesTheOthersInOrder) {
  Json a = {{"objects", Json::array()}};
  for (int i = 0; i < 40; ++i) a["objects"].push_back({{"name", "a" + std::to_string(i)}});
  Scene* sceneA = tw->Scenes().LoadSceneFromJson(a, "A", LoadSceneMode::Single);
  ASSERT_NE(sceneA, nullptr);
  Scene* sceneB = tw->Scenes().LoadSceneFromJson({{"objects", Json::array()}}, "B", LoadSceneMode::Additive);
  ASSERT_NE(sceneB, nullptr);
  std::vector<GameObject*> expected;
  for (int i = 0; i < 60; ++i) {
    // Even numbers go to A and odd ones to B, so the roots to be removed alternate with those that
    // stay.
    tw->Scenes().SetActiveScene(i % 2 ? *sceneB : *sceneA);
    GameObject* g = tw->CreateObject("x" + std::to_string(i));
    g->AddComponent<RootWatcher>();
    if (i % 2) expected.push_back(g);
  }
  // a root of B that was a child for a while goes to the end of the list
  expected[3]->GetTransform().SetParent(&expected[7]->GetTransform());
  expected[3]->GetTransform().SetParent(nullptr);
  expected.push_back(expected[3]);
  // The pointer was appended first, while index 3 still held it. The entries after it now move
  // down by one.
  expected.erase(expected.begin() + 3);
  RootWatcher::seen.clear();
  RootWatcher::sawGone = false;
  ASSERT_NE(tw->Scenes().UnloadSceneAsync(*sceneA), nullptr);
  // No frame is run in between: the roots of A have left the list by the time the unload call
  // returns.
  EXPECT_EQ(tw->Roots(), expected);
  std::vector<size_t> counts;
  // The first watcher still sees the 30 watchers of A, itself included, and the 30 roots of B,
  // which makes 60. The last one sees itself and B's roots, 31.
  for (size_t i = 0; i < 30; ++i) counts.push_back(60 - i);  // the 40 plain roots of A went first
  EXPECT_EQ(RootWatcher::seen, counts);
  EXPECT_FALSE(RootWatcher::sawGone);
  EXPECT_EQ(tw->Find("a5"), nullptr);
  // x59 was entry 29 of the 30 and moved to 28 when x7, the root that had been a child, went to
  // the end.
  EXPECT_EQ(tw->Find("x59"), expected[28]);
  RootWatcher::seen.clear();
}

TEST_F(LifecycleTest, DelayedDestroysFallDueInTheirOrder) {
  // Two pairs of equal delays: within a pair the objects must go in the order of the Destroy
  // calls, so d1 before d3 and d0 before d4.
  const float delays[] = {0.3f, 0.1f, 0.5f, 0.1f, 0.3f};
  for (int i = 0; i < 5; ++i) {
    GameObject* g = tw->CreateObject("d" + std::to_string(i));
    g->AddComponent<Probe>();
    tw->Destroy(g, delays[i]);
  }
  tw.Frames(1);
  Take();
  tw.Seconds(0.6f);
  Lines destroyed;
  for (const auto& l : Take())
    if (l.ends_with(".OnDestroy")) destroyed.push_back(l);
  EXPECT_EQ(destroyed,
            (Lines{"d1.OnDestroy", "d3.OnDestroy", "d0.OnDestroy", "d4.OnDestroy", "d2.OnDestroy"}));
}

TEST_F(LifecycleTest, DestroyingAComponentKeepsTheObject) {
  GameObject* a = tw->CreateObject("a");
  auto* probe = a->AddComponent<Probe>();
  Ref<Probe> ref(probe);
  tw->Destroy(probe);
  EXPECT_EQ(a->GetComponent<Probe>(), nullptr) << "a component being destroyed is not found any more";
  tw.Frames(1);
  EXPECT_FALSE(ref);
  EXPECT_TRUE(Ref<GameObject>(a));
  EXPECT_EQ(a->Components().size(), 1u) << "only the transform is left";
}

TEST_F(LifecycleTest, FindByTypeAndTag) {
  GameObject* a = tw->CreateObject("a");
  a->AddComponent<Probe>();
  GameObject* b = tw->CreateObject("b");
  b->SetTag("Finish");
  b->AddComponent<Probe>();
  b->SetActive(false);
  // Without an argument the search passes over b, whose object is inactive; true includes it.
  EXPECT_EQ(tw->FindObjectsOfType<Probe>().size(), 1u);
  EXPECT_EQ(tw->FindObjectsOfType<Probe>(true).size(), 2u);
  EXPECT_EQ(tw->FindWithTag("Finish"), nullptr) << "inactive objects are not found by tag";
  b->SetActive(true);
  EXPECT_EQ(tw->FindWithTag("Finish"), b);
  EXPECT_EQ(tw->Find("b"), b);
}

TEST_F(LifecycleTest, FindWithTagGivesTheFirstInHierarchyOrder) {
  GameObject* a = tw->CreateObject("a");
  GameObject* child = tw->CreateObject("child");
  child->GetTransform().SetParent(&a->GetTransform(), false);
  GameObject* b = tw->CreateObject("b");
  for (GameObject* g : {child, b}) g->SetTag("Finish");
  EXPECT_EQ(tw->FindWithTag("Finish"), child) << "a's child comes before the next root";
  EXPECT_EQ(tw->FindGameObjectsWithTag("Finish"), (std::vector<GameObject*>{child, b}));
  int visited = 0;
  // The comma counts the visit and then gives the result of the match. The walk sees a and then
  // child, and does not reach b.
  EXPECT_EQ(tw->FirstObject([&](GameObject& g) { return ++visited, &g == child; }), child);
  EXPECT_EQ(visited, 2) << "the walk ends at the first match";
}

TEST_F(LifecycleTest, ComponentLookupOnChildrenAndParents) {
  GameObject* root = tw->CreateObject("root");
  GameObject* mid = tw->CreateObject("mid", &root->GetTransform());
  GameObject* leaf = tw->CreateObject("leaf", &mid->GetTransform());
  auto* probe = mid->AddComponent<Probe>();
  EXPECT_EQ(root->GetComponentInChildren<Probe>(), probe);
  // The search climbs from leaf, which has no Probe of its own, to mid.
  EXPECT_EQ(leaf->GetComponentInParent<Probe>(), probe);
  EXPECT_EQ(leaf->GetComponent<Probe>(), nullptr);
  mid->SetActive(false);
  EXPECT_EQ(root->GetComponentInChildren<Probe>(), nullptr);
  EXPECT_EQ(root->GetComponentInChildren<Probe>(true), probe);
  // The path is relative to root, one name per level, and is followed here although mid is
  // inactive.
  EXPECT_EQ(root->GetTransform().Find("mid/leaf"), &leaf->GetTransform());
}

}  // namespace
