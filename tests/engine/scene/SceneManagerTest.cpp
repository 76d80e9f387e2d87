/*
 * Loads, adds, unloads and refuses scenes in a world that reads its project from a temporary
 * directory. The fixture writes the project, its scenes and a template before it makes the world,
 * and a test may write further files before it loads them. Counter keeps its Awake and OnDestroy
 * calls in static counts, so they can be read after the objects are gone; they are shared by the
 * tests and must be reset before each one. Loads asked for between frames are checked straight
 * after the call, while one asked for inside Update is checked once the frame has ended.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Log.h"
#include "engine/scene/Type.h"
#include "engine/testing/TestWorld.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

class Counter : public Behaviour {
 public:
  static inline int awakes = 0;
  static inline int destroys = 0;
  int value = 0;
  template <class F>
  static void Describe(F& f) {
    // Binds the JSON key "value" to the member, which is how the numbers in the scene and template
    // files reach it.
    f.Field("value", &Counter::value);
  }
  void Awake() override { ++awakes; }
  void OnDestroy() override { ++destroys; }
};

// Loads two scenes after each other from a routine.
class Loader : public Behaviour {
 public:
  std::vector<std::string> log;
  // The log shows on which side of the wait the routine stands: its first entry is written before
  // co_await, and the second only once the routine is resumed after the load.
  Routine LoadBoth() {
    auto op = GetWorld().Scenes().LoadSceneAsync("B", LoadSceneMode::Additive);
    log.push_back(op->isDone ? "done at once" : "pending");
    co_await op;
    log.push_back("B loaded");
  }
};

class SceneManagerTest : public testing::Test {
 protected:
  void SetUp() override {
    // The scene files name the component by this string, so it has to be registered before a load
    // meets it.
    TypeRegistry::Get().Register<Counter>("Counter");
    Counter::awakes = Counter::destroys = 0;
    dir.Write("project.json", R"({"scenes": ["A", "B"]})");
    dir.Write("scenes/A.json",
              R"({"objects": [{"name": "a1", "components": [{"type": "Counter", "value": 1}]},
                                               {"name": "a2"}]})");
    dir.Write("scenes/B.json",
              R"({"objects": [{"name": "b1", "components": [{"type": "Counter", "value": 2}]}]})");
    dir.Write("templates/Box.json", R"({"name": "Box", "components": [{"type": "Counter", "value": 5}],
                                        "children": [{"id": "lid", "name": "Lid"}]})");
    // WithBox sets the Box template's Counter from 5 to 9 and switches off the child at the path
    // "Lid", which is relative to the instance's root.
    dir.Write("scenes/WithBox.json", R"({"objects": [{"template": "Box", "id": "box", "name": "Box1",
        "components": [{"type": "Counter", "value": 9}], "overrides": [{"path": "Lid", "active": false}]}]})");
    tw = std::make_unique<TestWorld>(WorldConfig{dir.path(), 1});
  }
  // Declared before tw: members are destroyed in reverse order, so the world goes before the
  // directory it reads from.
  test_support::TempDir dir;
  std::unique_ptr<TestWorld> tw;
  World& w() { return tw->world(); }
};

TEST_F(SceneManagerTest, SingleLoadReplacesAdditiveAddsAndDontDestroyOnLoadSurvives) {
  ASSERT_TRUE(tw->LoadScene("A"));
  EXPECT_EQ(w().Scenes().ActiveScene().Name(), "A");
  EXPECT_EQ(w().Scenes().ActiveScene().BuildIndex(), 0);
  EXPECT_EQ(w().Scenes().ActiveScene().RootCount(), 2);
  GameObject* keeper = w().Find("a2");
  w().DontDestroyOnLoad(*keeper);
  // A Ref turns false when its object is destroyed, so it can still be tested after the single
  // load; a raw pointer would dangle there.
  Ref<GameObject> a1(w().Find("a1"));

  ASSERT_TRUE(tw->LoadScene("B", LoadSceneMode::Additive));
  EXPECT_EQ(w().Scenes().SceneCount(), 2);
  EXPECT_EQ(w().Scenes().ActiveScene().Name(), "A") << "an additive load keeps the active scene";
  EXPECT_TRUE(a1);

  ASSERT_TRUE(tw->LoadScene("B"));
  EXPECT_EQ(w().Scenes().SceneCount(), 1);
  EXPECT_FALSE(a1) << "a single load destroys the old scenes' objects";
  EXPECT_NE(w().Find("a2"), nullptr) << "DontDestroyOnLoad survives";
  EXPECT_EQ(w().Find("a2")->GetScene(), &w().Scenes().DontDestroyOnLoadScene());
  EXPECT_EQ(w().FindObjectsOfType<Counter>().size(), 1u);
  // Awakes: a1, b1 of the additive load and b1 of the single load make 3. Destroys: a1 and the
  // first b1 make 2. The kept a2 has no Counter and adds to neither.
  EXPECT_EQ(Counter::awakes, 3);
  EXPECT_EQ(Counter::destroys, 2);
}

TEST_F(SceneManagerTest, ScenesByNameAndBuildIndexAndUnload) {
  // A build index is the place in project.json's "scenes" list, so 0 is A and 1 is B.
  ASSERT_TRUE(w().Scenes().LoadScene(0));
  ASSERT_TRUE(w().Scenes().LoadScene(1, LoadSceneMode::Additive));
  Scene* b = w().Scenes().GetSceneByBuildIndex(1);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b, w().Scenes().GetSceneByName("B"));
  EXPECT_EQ(w().Scenes().SceneCountInBuildSettings(), 2);
  // The unload is already done when the call returns, so b must not be used from here on; the
  // checks below look the scene up by name again.
  auto op = w().Scenes().UnloadSceneAsync(*b);
  ASSERT_NE(op, nullptr);
  EXPECT_TRUE(op->isDone);
  EXPECT_EQ(w().Scenes().GetSceneByName("B"), nullptr);
  EXPECT_EQ(w().Find("b1"), nullptr);
  EXPECT_NE(w().Find("a1"), nullptr);
}

TEST_F(SceneManagerTest, AsyncLoadDuringAFrameCompletesAtItsEndAndCanBeAwaited) {
  ASSERT_TRUE(tw->LoadScene("A"));
  auto* loader = w().Find("a2")->AddComponent<Loader>();
  w().Find("a2")->AddComponent<Counter>();  // keep the object found by type
  struct Kick : Behaviour {
    Loader* loader = nullptr;
    bool done = false;
    void Update() override {
      // Without the done flag the second frame would start the routine again and put another
      // "pending" in the log.
      if (!done) loader->StartRoutine(loader->LoadBoth());
      done = true;
    }
  };
  w().Find("a2")->AddComponent<Kick>()->loader = loader;
  tw->Frames(1);
  EXPECT_EQ(loader->log, (std::vector<std::string>{"pending"}));
  EXPECT_NE(w().Scenes().GetSceneByName("B"), nullptr) << "loaded at the end of the frame";
  // B is in the world at the end of the first frame, but the waiting routine goes on only in the
  // next one.
  tw->Frames(1);
  EXPECT_EQ(loader->log, (std::vector<std::string>{"pending", "B loaded"}));
}

TEST_F(SceneManagerTest, TemplateInstancesTakeOverrides) {
  // WithBox is not in project.json's list, yet it loads by name from its file.
  ASSERT_TRUE(tw->LoadScene("WithBox"));
  GameObject* box = w().Find("Box1");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetComponents<Counter>().size(), 1u) << "an instance's component changes the template's";
  EXPECT_EQ(box->GetComponent<Counter>()->value, 9);
  EXPECT_FALSE(box->GetTransform().Find("Lid")->GetGameObject().ActiveSelf());
  // A fresh instance still has 5, so the 9 of Box1 was not written back into the template.
  GameObject* spawned = tw->Spawn("Box");
  ASSERT_NE(spawned, nullptr);
  EXPECT_EQ(spawned->GetComponent<Counter>()->value, 5);
}

TEST_F(SceneManagerTest, UnknownSceneAndBrokenFilesFailWithoutChangingTheWorld) {
  ASSERT_TRUE(tw->LoadScene("A"));
  dir.Write("scenes/Broken.json", "{ not json");
  LogCapture log;
  EXPECT_FALSE(w().Scenes().LoadScene("Nope"));
  EXPECT_TRUE(log.Contains("Scene 'Nope' couldn't be loaded"));
  EXPECT_FALSE(tw->LoadScene("Broken"));
  EXPECT_TRUE(log.Contains("Broken.json: $: not valid JSON"));
  EXPECT_EQ(w().Scenes().ActiveScene().Name(), "A");
  EXPECT_NE(w().Find("a1"), nullptr);
}

// A scene name from outside (the command line, data) names a file of the scenes folder and nothing else:
// a file beside the scenes folder is not reached through "..", a separator or an absolute path.
TEST_F(SceneManagerTest, ASceneNameNeverReachesOutsideTheScenesFolder) {
  ASSERT_TRUE(tw->LoadScene("A"));
  dir.Write("Outside.json", R"({"objects": [{"name": "outside"}]})");
  // The length argument keeps the NUL byte in the fourth name. Built from the plain literal it
  // would be just "A", which is a valid scene.
  const std::vector<std::string> names = {"../Outside", (dir.path() / "Outside").string(), "..\\Outside",
                                          std::string("A\0", 2), ".."};
  for (const std::string& name : names) {
    LogCapture log;
    EXPECT_FALSE(w().Scenes().LoadScene(name)) << name;
    EXPECT_TRUE(log.Contains("a scene's name is a file name of the scenes folder")) << name;
  }
  EXPECT_EQ(w().Find("outside"), nullptr);
  EXPECT_EQ(w().Scenes().ActiveScene().Name(), "A");
}

TEST_F(SceneManagerTest, ABrokenTemplateIsReportedOnceHoweverOftenItIsUsed) {
  dir.Write("templates/Broken.json", R"({"components": [{"type": "Nope"}]})");
  const Json scene = Json::parse(R"({"objects": [{"template": "Broken"}, {"template": "Broken"}]})");
  std::vector<DataError> errors;
  LogCapture quiet;
  EXPECT_EQ(tw->LoadSceneJson(scene, "Twice", LoadSceneMode::Single, &errors), nullptr);
  int unknownType = 0;
  // Adds 1 for each match. Two objects use the template, so a count of 1 means that the second use
  // did not repeat the error inside the template's file.
  for (const auto& e : errors) unknownType += e.message.find("unknown component type") != std::string::npos;
  EXPECT_EQ(unknownType, 1);
  // The second use still gets an error of its own, at the object that names the template.
  EXPECT_EQ(errors.back().path, "$.objects[1].template");
  EXPECT_NE(errors.back().message.find("cannot load templates asset \"Broken\""), std::string::npos);
}

}  // namespace

namespace {

// What the next load runs before its objects wake: it runs once, after the build and before any Awake,
// and when it answers no the load is given up without a hook run (no Awake, no OnDestroy).
TEST_F(SceneManagerTest, BeforeNextWakeRunsBetweenBuildAndWake) {
  struct Case {
    bool answer;
    bool loaded;
    int awakes;
  };
  // Scene A has one Counter, on a1, so an accepted load wakes 1 and a refused one 0.
  for (const Case c : {Case{true, true, 1}, Case{false, false, 0}}) {
    TestWorld world(WorldConfig{dir.path(), 1});
    Counter::awakes = Counter::destroys = 0;
    int runs = 0;
    world->Scenes().BeforeNextWake([&] {
      ++runs;
      // The counts were reset just before, so 0 here shows that a1 has not woken yet when the
      // callback runs.
      EXPECT_EQ(Counter::awakes, 0) << c.answer;
      return c.answer;
    });
    world->Scenes().LoadScene("A");
    EXPECT_EQ(world->Scenes().GetSceneByName("A") != nullptr, c.loaded) << c.answer;
    EXPECT_EQ(Counter::awakes, c.awakes) << c.answer;
    EXPECT_EQ(Counter::destroys, 0) << c.answer;
    EXPECT_EQ(world->Find("a1") != nullptr, c.loaded) << c.answer;
    // This load passes even after a refused one, and runs stays at 1: the callback is used up by
    // the first load whichever way it answers.
    EXPECT_TRUE(world->Scenes().LoadScene("B", LoadSceneMode::Additive));
    EXPECT_EQ(runs, 1) << c.answer;
  }
}

}  // namespace
