/*
 * Checks that one field description per type serves both copying objects and reading them from
 * scene data. Linker has a field of each kind the tests need, and the fixture registers it under
 * the name that the JSON uses. The first tests copy an object tree and follow its references, then
 * destroy an object and look at the handles to it. The others load scenes from JSON: a good one
 * must fill the fields and resolve the references, while a faulty one must return null, name the
 * path of the fault and leave the world empty.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/scene/Type.h"
#include "engine/testing/TestWorld.h"

using namespace engine;

namespace {

enum class Mood { Calm, Angry };

}  // namespace

// The unnamed namespace is closed around this specialisation because a template can only be
// specialised in its own namespace or one that encloses it. The names stand in the order of the
// enumerators; a new Mood needs its name at the same place and a larger array.
template <>
struct engine::EnumNames<Mood> {
  static constexpr std::array<const char*, 2> names{"Calm", "Angry"};
};

namespace {

struct Pose {
  Vec3 position{0};
  float fov = 60;
  // A plain struct can be a field of a component when it describes itself in the same way; in JSON
  // it is then an object with these keys, as in "pose": {"position": [0, 1, 0], "fov": 40}.
  template <class F>
  static void Describe(F& f) {
    f.Field("position", &Pose::position);
    f.Field("fov", &Pose::fov);
  }
};

class Linker : public Behaviour {
 public:
  int count = 0;
  float speed = 1;
  std::string label;
  Mood mood = Mood::Calm;
  Color tint;
  std::vector<int> tiers;
  Pose pose;
  Ref<GameObject> target;
  Ref<Transform> point;
  Ref<Linker> buddy;
  std::vector<Ref<GameObject>> list;
  int runtimeOnly = 0;  // not a field: copies start from the default

  // Pairs each JSON key with a member. A member without a line here is not carried over by a copy,
  // as runtimeOnly shows, and a key without one, such as "cnt", is an error when a scene is
  // loaded.
  template <class F>
  static void Describe(F& f) {
    f.Field("count", &Linker::count);
    f.Field("speed", &Linker::speed);
    f.Field("label", &Linker::label);
    f.Field("mood", &Linker::mood);
    f.Field("tint", &Linker::tint);
    f.Field("tiers", &Linker::tiers);
    f.Field("pose", &Linker::pose);
    f.Field("target", &Linker::target);
    f.Field("point", &Linker::point);
    f.Field("buddy", &Linker::buddy);
    f.Field("list", &Linker::list);
  }
};

class CopyAndDataTest : public testing::Test {
 protected:
  // Runs before each test, so the same type is registered under the same name repeatedly within
  // one process.
  void SetUp() override { TypeRegistry::Get().Register<Linker>("Linker"); }
  TestWorld tw;
};

TEST_F(CopyAndDataTest, CopyRemapsReferencesInsideTheCopy) {
  GameObject* outside = tw->CreateObject("outside");
  GameObject* root = tw->CreateObject("root");
  GameObject* child = tw->CreateObject("child", &root->GetTransform());
  child->GetTransform().SetLocalPosition({1, 2, 3});
  auto* l = root->AddComponent<Linker>();
  auto* lc = child->AddComponent<Linker>();
  l->count = 7;
  l->tiers = {1, 2};
  l->target = child;
  l->point = &child->GetTransform();
  l->buddy = lc;
  // One reference out of the tree and one into it, in the same list, so that the copy must decide
  // for each element and not for the list as a whole.
  l->list = {outside, child};
  // Differs from the default, so the 0 expected in the copy proves that the value was not carried
  // over.
  l->runtimeOnly = 99;
  lc->target = outside;

  GameObject* copy = tw->Instantiate(*root);
  ASSERT_NE(copy, root);
  auto* cl = copy->GetComponent<Linker>();
  GameObject* copiedChild = &copy->GetTransform().GetChild(0)->GetGameObject();
  EXPECT_EQ(cl->count, 7);
  EXPECT_EQ(cl->tiers, (std::vector<int>{1, 2}));
  EXPECT_EQ(cl->runtimeOnly, 0);
  EXPECT_EQ(cl->target.Get(), copiedChild) << "reference into the copied tree points into the copy";
  EXPECT_EQ(cl->point.Get(), &copiedChild->GetTransform());
  EXPECT_EQ(cl->buddy.Get(), copiedChild->GetComponent<Linker>());
  EXPECT_EQ(cl->list[0].Get(), outside) << "reference outside the tree is kept";
  EXPECT_EQ(cl->list[1].Get(), copiedChild);
  EXPECT_EQ(copiedChild->GetComponent<Linker>()->target.Get(), outside);
  EXPECT_EQ(copiedChild->GetTransform().LocalPosition(), Vec3(1, 2, 3));
}

TEST_F(CopyAndDataTest, WeakHandlesReadEmptyAfterDestruction) {
  GameObject* a = tw->CreateObject("a");
  auto* l = a->AddComponent<Linker>();
  Ref<GameObject> ra(a);
  Ref<Linker> rl(l);
  Ref<Behaviour> rb(rl);  // upcast keeps the same target
  EXPECT_EQ(rb.Get(), l);
  // The handles are read only after a frame has run, because Destroy leaves the object in place
  // until the frame ends.
  tw->Destroy(a);
  tw.Frames(1);
  EXPECT_FALSE(ra);
  EXPECT_FALSE(rl);
  EXPECT_FALSE(rb);
  EXPECT_EQ(rl.Get(), nullptr);
}

TEST_F(CopyAndDataTest, SceneDataReadsEveryFieldKind) {
  // The references to "b" stand before the object that has this id, so they can be resolved only
  // once the objects exist. The same {"ref": "b"} gives the object for target and its Transform
  // for point; buddy refers to the Linker's own object, and null in the list gives an empty
  // handle.
  const Json scene = Json::parse(R"({
    "objects": [
      {"id": "a", "name": "A", "tag": "Finish", "layer": "Player", "position": [1, 2, 3], "rotation": [0, 90, 0],
       "components": [{"type": "Linker", "count": 3, "speed": 2.5, "label": "hi", "mood": "Angry",
                       "tint": "#ff000080", "tiers": [4, 5], "pose": {"position": [0, 1, 0], "fov": 40},
                       "target": {"ref": "b"}, "point": {"ref": "b"}, "buddy": {"ref": "a"}, "list": [{"ref": "a"}, null]}],
       "children": [{"id": "b", "name": "B", "active": false}]}
    ]})");
  std::vector<DataError> errors;
  ASSERT_NE(tw.LoadSceneJson(scene, "S", LoadSceneMode::Single, &errors), nullptr);
  ASSERT_TRUE(errors.empty()) << errors[0].ToString();
  GameObject* a = tw->Find("A");
  ASSERT_NE(a, nullptr);
  auto* l = a->GetComponent<Linker>();
  GameObject* b = &a->GetTransform().GetChild(0)->GetGameObject();
  EXPECT_EQ(a->Tag(), "Finish");
  EXPECT_EQ(a->Layer(), tw->GetProject().LayerFromName("Player"));
  EXPECT_NEAR(a->GetTransform().EulerAngles().y, 90.0f, 1e-3);
  EXPECT_EQ(l->count, 3);
  EXPECT_FLOAT_EQ(l->speed, 2.5f);
  EXPECT_EQ(l->label, "hi");
  EXPECT_EQ(l->mood, Mood::Angry);
  // The last two hex digits of #ff000080 are the alpha: 80 is 128, and 128 / 255 is about 0.502.
  EXPECT_NEAR(l->tint.a, 128.0f / 255.0f, 1e-6);
  EXPECT_EQ(l->tiers, (std::vector<int>{4, 5}));
  EXPECT_FLOAT_EQ(l->pose.fov, 40);
  EXPECT_EQ(l->target.Get(), b);
  EXPECT_EQ(l->point.Get(), &b->GetTransform());
  EXPECT_EQ(l->buddy.Get(), l);
  EXPECT_EQ(l->list[0].Get(), a);
  EXPECT_FALSE(l->list[1]);
  EXPECT_FALSE(b->ActiveSelf());
}

struct BadCase {
  const char* name;
  const char* scene;
  const char* path;
  const char* message;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in testing::Test a second
// time, next to the one CopyAndDataTest already has.
class BadSceneData : public CopyAndDataTest, public testing::WithParamInterface<BadCase> {};

TEST_P(BadSceneData, NamesFileAndPath) {
  const BadCase& c = GetParam();
  std::vector<DataError> errors;
  LogCapture quiet;
  EXPECT_EQ(tw.LoadSceneJson(Json::parse(c.scene), "Bad", LoadSceneMode::Single, &errors), nullptr);
  ASSERT_FALSE(errors.empty());
  // The scene name given to the load stands in for a file name. Only the first error is compared,
  // so a case should hold a single fault.
  EXPECT_EQ(errors[0].file, "Bad");
  EXPECT_EQ(errors[0].path, c.path);
  EXPECT_NE(errors[0].message.find(c.message), std::string::npos) << errors[0].message;
  EXPECT_TRUE(tw->Roots().empty()) << "a scene with errors leaves nothing behind";
}

// The numeric cases lie just or far beyond what the field can hold: 2147483648 is one more than
// the largest int, and -1e39 is beyond the float limit of about 3.4e38. Others would look valid if
// they were narrowed unchecked: 18446744073709551615 would turn into -1, and the layer 4294967296,
// which is 2 to the power 32, into 0. A bad reference is expected at the path of its field,
// without ".ref".
INSTANTIATE_TEST_SUITE_P(
    Cases, BadSceneData,
    testing::Values(
        BadCase{"UnknownComponent", R"({"objects": [{"components": [{"type": "Nope"}]}]})",
                "$.objects[0].components[0].type", "unknown component type \"Nope\""},
        BadCase{"UnknownField", R"({"objects": [{"components": [{"type": "Linker", "cnt": 1}]}]})",
                "$.objects[0].components[0].cnt", "unknown field \"cnt\""},
        BadCase{"WrongType", R"({"objects": [{"components": [{"type": "Linker", "count": "three"}]}]})",
                "$.objects[0].components[0].count", "expected an integer"},
        BadCase{"DanglingReference",
                R"({"objects": [{"components": [{"type": "Linker", "target": {"ref": "x"}}]}]})",
                "$.objects[0].components[0].target", "unknown object id \"x\""},
        BadCase{"MissingComponentOnTarget",
                R"({"objects": [{"id": "o"}, {"components": [{"type": "Linker", "buddy": {"ref": "o"}}]}]})",
                "$.objects[1].components[0].buddy", "no component"},
        BadCase{"UnknownEnumName", R"({"objects": [{"components": [{"type": "Linker", "mood": "Sad"}]}]})",
                "$.objects[0].components[0].mood", "unknown enum name \"Sad\""},
        BadCase{"UnknownLayer", R"({"objects": [{"layer": "Lava"}]})", "$.objects[0].layer", "unknown layer"},
        BadCase{"UnknownKey", R"({"objects": [{"colour": 1}]})", "$.objects[0].colour", "unknown key"},
        BadCase{"BadVector", R"({"objects": [{"position": [1, 2]}]})", "$.objects[0].position",
                "expected [x, y, z]"},
        BadCase{"VectorBeyondFloat", R"({"objects": [{"position": [0, 0, 1e300]}]})",
                "$.objects[0].position[2]", "out of range"},
        BadCase{"FloatBeyondFloat", R"({"objects": [{"components": [{"type": "Linker", "speed": -1e39}]}]})",
                "$.objects[0].components[0].speed", "out of range"},
        BadCase{"IntBeyondInt", R"({"objects": [{"components": [{"type": "Linker", "count": 2147483648}]}]})",
                "$.objects[0].components[0].count", "out of range"},
        BadCase{"WholeFloatBeyondInt",
                R"({"objects": [{"components": [{"type": "Linker", "count": 1e300}]}]})",
                "$.objects[0].components[0].count", "out of range"},
        BadCase{"HugeUnsignedInList",
                R"({"objects": [{"components": [{"type": "Linker", "tiers": [1, 18446744073709551615]}]}]})",
                "$.objects[0].components[0].tiers[1]", "out of range"},
        BadCase{"HugeLayerNumber", R"({"objects": [{"layer": 4294967296}]})", "$.objects[0].layer",
                "0 to 31"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
