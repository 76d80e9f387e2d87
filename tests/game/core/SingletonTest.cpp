/*
 * Checks the rules of the one-instance base class: what a second instance loses, and what
 * Instance() returns before the creation hook, after a scene change and with no object at all.
 * Keeper is a minimal class on that base, and EarlyReader records what Instance() gives while a
 * scene is still loading. The order of objects in the scene text matters, since it decides whose
 * creation hook runs first. Two tables at the end cover the vector angle and layer helpers.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/testing/TestWorld.h"
#include "game/core/BehaviourSingleton.h"
#include "game/core/F.h"
#include "game/core/LayersAndTagsUtility.h"

using engine::Json;

namespace {

class Keeper : public BehaviourSingleton<Keeper> {
 public:
  template <class F>
  static void Describe(F& f) {
    // Passes on to the base so that its fields, such as singletonType in the scenes below, can be
    // set from JSON. Keeper adds no fields.
    BehaviourSingleton::Describe(f);
  }
};

// Reads Keeper::Instance in its own creation hook, before Keeper's creation hook ran.
class EarlyReader : public engine::Behaviour {
 public:
  // Static, so a test can read it without looking up the component; it also outlasts a test, which
  // is why SetUp clears it.
  static inline Keeper* seen = nullptr;
  void Awake() override { seen = Keeper::Instance(); }
};

class SingletonTest : public testing::Test {
 protected:
  void SetUp() override {
    // The names must match the "type" entries of the scenes and be registered before one is
    // loaded.
    engine::TypeRegistry::Get().Register<Keeper>("Keeper");
    engine::TypeRegistry::Get().Register<EarlyReader>("EarlyReader");
    EarlyReader::seen = nullptr;
  }
  engine::TestWorld tw;
};

TEST_F(SingletonTest, SecondUsualInstanceLosesOnlyItsComponent) {
  tw.LoadSceneJson(Json::parse(R"({"objects": [{"name": "one", "components": [{"type": "Keeper"}]},
                                              {"name": "two", "components": [{"type": "Keeper"}]}]})"));
  tw.Frames(1);
  engine::GameObject* two = tw->Find("two");
  ASSERT_NE(two, nullptr) << "the scene object stays";
  EXPECT_EQ(two->GetComponent<Keeper>(), nullptr);
  EXPECT_EQ(&Keeper::Instance()->GetGameObject(), tw->Find("one"));
  EXPECT_TRUE(Keeper::IsInitiated());
}

TEST_F(SingletonTest, SecondDontDestroyOnLoadInstanceLosesItsObject) {
  // The object starts as a child of root, so a null parent after loading shows that it was really
  // detached.
  const Json scene = Json::parse(R"({"objects": [{"name": "root", "children": [
      {"name": "keep", "components": [{"type": "Keeper", "singletonType": "DontDestroyOnLoad"}]}]}]})");
  tw.LoadSceneJson(scene, "First");
  engine::GameObject* keep = tw->Find("keep");
  ASSERT_NE(keep, nullptr);
  EXPECT_EQ(keep->GetTransform().Parent(), nullptr) << "detached to the root";
  // This load brings its own copy of the object. After one frame the count must be 1, and the
  // survivor must be the instance from the first scene.
  tw.LoadSceneJson(scene, "Second");
  tw.Frames(1);
  EXPECT_EQ(Keeper::Instance(), keep->GetComponent<Keeper>()) << "the first one survives the load";
  EXPECT_EQ(tw->FindObjectsOfType<Keeper>().size(), 1u)
      << "the copy of the next scene destroys its own object";
}

TEST_F(SingletonTest, EarlyReadFindsTheObjectAndItsCreationHookThenDoesNothing) {
  // The reader is listed first, so Instance() is asked while Keeper has not registered yet and has
  // to search the scene. Keeper's own hook then finds itself already registered and skips the
  // detaching seen in the test above.
  tw.LoadSceneJson(Json::parse(R"({"objects": [{"name": "reader", "components": [{"type": "EarlyReader"}]},
      {"name": "parent", "children": [{"name": "k", "components": [{"type": "Keeper", "singletonType": 1}]}]}]})"));
  ASSERT_NE(EarlyReader::seen, nullptr);
  engine::GameObject* k = tw->Find("k");
  EXPECT_EQ(EarlyReader::seen, k->GetComponent<Keeper>());
  EXPECT_NE(k->GetTransform().Parent(), nullptr)
      << "found by the search: neither detached nor made persistent";
}

TEST_F(SingletonTest, AfterASceneChangeTheNewSceneInstanceIsReturned) {
  const Json scene = Json::parse(R"({"objects": [{"name": "k", "components": [{"type": "Keeper"}]}]})");
  tw.LoadSceneJson(scene, "A");
  // A Ref turns false once its object is destroyed, so it can still be tested after the next load,
  // unlike a plain pointer.
  engine::Ref<Keeper> first(Keeper::Instance());
  tw.LoadSceneJson(scene, "B");
  EXPECT_FALSE(first);
  Keeper* second = Keeper::Instance();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetGameObject().GetScene()->Name(), "B");
}

TEST_F(SingletonTest, MissingInstanceLogsTheErrorAndReturnsNull) {
  // Has to exist before the read, since that read is what logs the error.
  engine::LogCapture log;
  EXPECT_EQ(Keeper::Instance(), nullptr);
  EXPECT_FALSE(Keeper::IsInitiated());
  EXPECT_TRUE(
      log.Contains("Instance of Keeper Singleton hasn't been found. Make sure that there's one object of "
                   "Keeper on the scene before trying to access it"));
}

TEST(AngleOfVectorTest, Table) {
  // Angles are in degrees. With x at 0 the answer is 270 for a negative y and 90 otherwise, even
  // for the zero vector, where atan2 would give -90 and 0. Other directions keep their sign, so
  // (1, -1) is -45 and not 315.
  struct Case {
    float x, y, angle;
  } cases[] = {{0, 0, 90}, {0, -1, 270}, {1, -1, -45}, {-1, 0, 180}, {1, 1, 45}, {-1, 1, 135}, {0, 2, 90}};
  for (const auto& c : cases) EXPECT_NEAR(F::GetAngleOfVector(c.x, c.y), c.angle, 1e-3) << c.x << "," << c.y;
}

TEST(LayersAndTagsTest, LayersResolveAndMasksWrap) {
  engine::TestWorld tw;
  EXPECT_EQ(LayersAndTagsUtility::Player(), tw->GetProject().LayerFromName("Player"));
  EXPECT_EQ(LayersAndTagsUtility::IgnoreRaycast(), 2);
  // Layer numbers wrap at 32, so 33 acts as layer 1: it matches the mask 0b10 but not 0b01. A mask
  // of -1 has every bit set, including that of layer 31.
  EXPECT_TRUE(LayersAndTagsUtility::IsLayerInMask(33, 0b10));
  EXPECT_FALSE(LayersAndTagsUtility::IsLayerInMask(33, 0b01));
  EXPECT_TRUE(LayersAndTagsUtility::IsLayerInMask(31, -1));
}

}  // namespace
