/*
 * Drives Animator and ClipPlayer frame by frame in a test world and checks the poses, states,
 * parameters and events that come out. A test writes clips and controllers as JSON into a
 * temporary project, builds objects for them, then steps time and compares the result with values
 * worked out by hand. Animator tests load controllers through the asset store of the world, so a
 * change of the file format shows up here as well. Expected numbers depend on the exact frame
 * lengths: changing a step means working them out again.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationTarget.h"
#include "engine/anim/Animator.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/testing/TestWorld.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

// An interface-like component with two animatable properties.
class FakeRect : public Behaviour, public AnimationTarget {
 public:
  Vec2 anchored{0};
  float opacity = 1;
  // Takes a value only if both the name and the number of floats fit. A refusal returns false and
  // leaves both fields alone, so a test can tell an unapplied property by its starting value.
  bool ApplyAnimated(std::string_view property, const float* v, int count) override {
    if (property == "anchoredPosition" && count == 2) {
      anchored = {v[0], v[1]};
      return true;
    }
    if (property == "opacity" && count == 1) {
      opacity = v[0];
      return true;
    }
    return false;
  }
};

class AnimatorTest : public testing::Test {
 protected:
  // The project file has to be on disk before the world is built on that directory. Clips and
  // controllers may follow later, as they are read when a test asks for them.
  AnimatorTest() {
    dir.Write("project.json", "{}");
    tw = std::make_unique<TestWorld>(WorldConfig{dir.path(), 1});
  }

  void Clip(const std::string& name, const std::string& json) { dir.Write("clips/" + name + ".json", json); }
  void Controller(const std::string& name, const std::string& json) {
    dir.Write("controllers/" + name + ".json", json);
  }
  // A controller with one state that plays clip.
  void OneState(const std::string& name, const std::string& clip) {
    // The clip name is pasted into the JSON unescaped, so it must not contain quotes or
    // backslashes. The state has to stay "Main", because a test restarts it by that name.
    Controller(name, R"({"states": {"Main": {"clip": ")" + clip + R"("}}})");
  }
  // Turns each data error into a test failure but does not stop the test, so the caller goes on
  // with whatever the asset store returned.
  std::shared_ptr<const AnimatorController> Load(const std::string& name) {
    std::vector<DataError> errors;
    auto c = w().GetAssets().Get<AnimatorController>(name, &errors);
    for (const auto& e : errors) ADD_FAILURE() << e.ToString();
    return c;
  }
  // "Unit" with the parts Body and Body/ArmL, animated by the controller.
  Animator* Unit(const std::string& controller) {
    // The parts exist before the controller is set, so its curves can find them at once. A test
    // that adds further children afterwards calls Rebind.
    GameObject* unit = w().CreateObject("Unit");
    GameObject* body = w().CreateObject("Body", &unit->GetTransform());
    w().CreateObject("ArmL", &body->GetTransform());
    auto* a = unit->AddComponent<Animator>();
    a->SetController(Load(controller));
    return a;
  }
  // The path must lead to an existing child, since the result of Find is dereferenced without a
  // check.
  Transform& Part(Animator* a, std::string_view path) { return *a->GetTransform().Find(path); }
  // Counts every raise of name on the animator.
  std::shared_ptr<int> Count(Animator* a, const std::string& name) {
    // The handler holds its own share of the counter, so the counter lives as long as the handler
    // does, whatever the test does with the returned pointer.
    auto n = std::make_shared<int>(0);
    handlers.push_back(a->AddEventHandler(name, [n] { ++*n; }));
    return n;
  }
  // One frame of seconds of game time (longer than the engine's longest frame, through the time scale).
  void BigFrame(float seconds) {
    // A frame of 0.25 s is stretched by the time scale: for 3 seconds the scale is 12, and 0.25 *
    // 12 = 3. It goes back to 1 afterwards so that later frames of the test run at normal speed.
    w().GetTime().timeScale = seconds / 0.25f;
    tw->Frames(1, 0.25f);
    w().GetTime().timeScale = 1;
  }

  World& w() { return tw->world(); }
  // The order of these members matters: they are destroyed from the bottom up, so the
  // subscriptions go first, then the world, and the directory the world was built on goes last.
  test_support::TempDir dir;
  std::unique_ptr<TestWorld> tw;
  std::vector<Subscription> handlers;  // the handlers of a test stay for the whole test
};

TEST_F(AnimatorTest, EventFiresOncePerCycleAtItsKeyTime) {
  struct Case {
    const char* what;
    bool loop;
    float eventTime;
    float seconds;
    bool oneFrame;  // all the time in a single frame
    int expected;
  };
  const Case cases[] = {
      {"one-shot, small frames", false, 0.5f, 3.0f, false, 1},
      {"one-shot, one big frame", false, 0.5f, 3.0f, true, 1},
      {"one-shot, event at the end", false, 1.0f, 1.5f, false, 1},
      {"one-shot, not reached yet", false, 0.5f, 0.4f, false, 0},
      {"loop, small frames over 3.2 cycles", true, 0.5f, 3.2f, false, 3},
      {"loop, one frame over 2.6 cycles", true, 0.5f, 2.6f, true, 3},
      {"loop, event at the start", true, 0.0f, 2.5f, false, 3},
      {"loop, event at the end", true, 1.0f, 2.5f, false, 2},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both names get the same number, as i is raised only after the second use. A fresh pair per
    // case keeps a case from getting the clip or controller of an earlier one.
    const std::string clip = "c" + std::to_string(i), ctrl = "k" + std::to_string(i++);
    Clip(clip, std::string(R"({"length": 1, "loop": )") + (c.loop ? "true" : "false") +
                   R"(, "events": [{"time": )" + std::to_string(c.eventTime) + R"(, "name": "Hit"}]})");
    OneState(ctrl, clip);
    // Units of earlier cases stay in the world and keep playing. They do not disturb the count,
    // because handlers are added to this one animator.
    Animator* a = Unit(ctrl);
    auto hits = Count(a, "Hit");
    auto others = Count(a, "Other");
    if (c.oneFrame)
      BigFrame(c.seconds);
    else
      tw->Seconds(c.seconds);
    // For a loop of length 1 with the event at 0.5, 2.6 s pass it at 0.5, 1.5 and 2.5, so 3 times.
    // An event at 0 is met at 0, 1 and 2 within 2.5 s, while one at the end is met only at 1 and
    // 2.
    EXPECT_EQ(*hits, c.expected);
    EXPECT_EQ(*others, 0);
  }
}

TEST_F(AnimatorTest, OneFramePassingSeveralEventsRaisesEachInTimeOrder) {
  Clip("multi",
       R"({"length": 1, "loop": true, "events": [{"time": 0.6, "name": "B"}, {"time": 0.2, "name": "A"}]})");
  OneState("k", "multi");
  Animator* a = Unit("k");
  std::vector<std::string> log;
  handlers.push_back(a->AddEventHandler("A", [&] { log.push_back("A"); }));
  handlers.push_back(a->AddEventHandler("B", [&] { log.push_back("B"); }));
  // The frame runs over 0.2, 0.6, 1.2 and 1.6, which gives A, B, A, B. The clip lists B before A,
  // so following the order in the file would fail.
  BigFrame(1.7f);
  EXPECT_EQ(log, (std::vector<std::string>{"A", "B", "A", "B"}));
}

// Only ToFall names a "from" state. The other transitions can be taken from whatever state is
// playing, which the tests use to go from Idle to Run and from Run to Jump.
constexpr const char* kStates = R"({
  "parameters": {"SpeedK": 1, "Variant": 0},
  "defaultState": "Idle",
  "states": {
    "Idle": {"clip": "loop1"}, "Run": {"clip": "loop1", "speedParameter": "SpeedK"},
    "Jump": {"clip": "loop1"}, "Fall": {"clip": "loop1"},
    "Attack": {"clips": ["v0", "v1", "v2"], "variantParameter": "Variant"},
    "Hold": {"clip": "rise"}, "Upgrade": {"clip": "rise", "next": "Idle"}},
  "transitions": [{"trigger": "ToRun", "to": "Run"}, {"trigger": "ToJump", "to": "Jump"},
                  {"trigger": "ToFall", "to": "Fall", "from": "Jump"}, {"trigger": "ToAttack", "to": "Attack"}]})";

class AnimatorStatesTest : public AnimatorTest {
 protected:
  AnimatorStatesTest() {
    Clip("loop1", R"({"length": 1, "loop": true})");
    // The three variants have the same content, so only the name of the current clip tells which
    // one was picked.
    for (const char* v : {"v0", "v1", "v2"}) Clip(v, R"({"length": 1, "loop": true})");
    // A one-shot of half a second that lifts Body from y = 0 to y = 1. "Hold" and "Upgrade" share
    // it and differ only in having a next state.
    Clip(
        "rise",
        R"({"length": 0.5, "curves": [{"path": "Body", "property": "position", "keys": [[0, 0,0,0], [0.5, 0,1,0]]}]})");
    Controller("unit", kStates);
  }
};

TEST_F(AnimatorStatesTest, TriggerChangesStateAndWaitsForATransitionThatCanUseIt) {
  // Builds the unit from scene data instead of the Unit helper, so the controller is found by its
  // name in the component's data.
  const Json scene = Json::parse(R"({"objects": [{"name": "Unit",
      "components": [{"type": "Animator", "controller": "unit"}], "children": [{"name": "Body"}]}]})");
  std::vector<DataError> errors;
  ASSERT_NE(tw->LoadSceneJson(scene, "Test", LoadSceneMode::Single, &errors), nullptr);
  ASSERT_TRUE(errors.empty()) << errors[0].ToString();
  auto* a = w().Find("Unit")->GetComponent<Animator>();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->CurrentStateName(), "Idle");

  a->SetTrigger("ToRun");
  tw->Frames(1);
  EXPECT_EQ(a->CurrentStateName(), "Run");
  EXPECT_FALSE(a->IsTriggerSet("ToRun")) << "the transition consumed it";

  a->SetTrigger("ToFall");  // only leaves Jump
  tw->Frames(3);
  EXPECT_EQ(a->CurrentStateName(), "Run");
  EXPECT_TRUE(a->IsTriggerSet("ToFall"));
  // Two triggers are waiting now, but one frame takes one transition: the first frame goes from
  // Run to Jump, and only the second can use ToFall to reach Fall.
  a->SetTrigger("ToJump");
  tw->Frames(1);
  EXPECT_EQ(a->CurrentStateName(), "Jump");
  tw->Frames(1);
  EXPECT_EQ(a->CurrentStateName(), "Fall") << "the waiting trigger fires as soon as it can";

  a->SetTrigger("ToRun");
  // Without this reset the next frame would go to Run, as ToRun is accepted from Fall too. The
  // unknown trigger set after it must change nothing.
  a->ResetTrigger("ToRun");
  a->SetTrigger("NoSuchTrigger");
  tw->Frames(1);
  EXPECT_EQ(a->CurrentStateName(), "Fall");
}

TEST_F(AnimatorStatesTest, VariantPicksTheClip) {
  // The float is cut to a whole number and kept within the list: 1.7 gives v1, where rounding
  // would give v2, while -1 gives v0 and 5 gives the last clip.
  const std::pair<float, const char*> cases[] = {{-1, "v0"}, {0, "v0"}, {1.7f, "v1"}, {2, "v2"}, {5, "v2"}};
  Animator* a = Unit("unit");
  for (const auto& [variant, clip] : cases) {
    // The parameter is set before the trigger, so it is in place when the state is entered. From
    // the second case on, Attack is already playing and the trigger asks for the same state again.
    a->SetFloat("Variant", variant);
    a->SetTrigger("ToAttack");
    tw->Frames(1);
    ASSERT_EQ(a->CurrentStateName(), "Attack");
    ASSERT_NE(a->CurrentClip(), nullptr);
    EXPECT_EQ(a->CurrentClip()->name, clip) << "Variant " << variant;
  }
}

TEST_F(AnimatorStatesTest, SpeedParameterAndAnimatorSpeedScalePlayback) {
  struct Case {
    // Both speeds multiply: 0.5 * 2 over 0.5 s of a clip of length 1 gives 0.5. A negative product
    // counts as standing still, so -1 stays at 0 and does not wrap backwards to 0.5.
    float speedK, animatorSpeed, expected;  // normalised time after 0.5 s
  } const cases[] = {{1, 1, 0.5f}, {0.5f, 1, 0.25f}, {0, 1, 0}, {0.5f, 2, 0.5f}, {-1, 1, 0}};
  for (const Case& c : cases) {
    Animator* a = Unit("unit");
    a->speed = c.animatorSpeed;
    a->SetFloat("SpeedK", c.speedK);
    // Play enters the state before the first frame, so the full 4 * 0.125 = 0.5 s is spent in it.
    a->Play("Run");
    tw->Frames(4, 0.125f);
    EXPECT_NEAR(a->NormalizedTime(), c.expected, 1e-5)
        << "SpeedK " << c.speedK << " speed " << c.animatorSpeed;
  }
}

TEST_F(AnimatorStatesTest, OneShotHoldsItsLastFrameOrMovesToItsNextState) {
  Animator* hold = Unit("unit");
  Animator* next = Unit("unit");
  hold->Play("Hold");
  next->Play("Upgrade");
  tw->Frames(2, 0.3f);  // the second frame ends 0.1 s past the 0.5 s clip
  EXPECT_EQ(hold->CurrentStateName(), "Hold");
  // After 0.6 s the time stops at the end of the clip, and Body keeps the pose of the last key.
  EXPECT_FLOAT_EQ(hold->NormalizedTime(), 1);
  EXPECT_EQ(Part(hold, "Body").LocalPosition(), Vec3(0, 1, 0));
  EXPECT_EQ(next->CurrentStateName(), "Idle");
  EXPECT_NEAR(next->NormalizedTime(), 0.1f, 1e-5) << "the rest of the frame's time goes on in the next state";
}

TEST_F(AnimatorTest, SwappingTheControllerKeepsMatchingParametersAndState) {
  Clip("runA", R"({"length": 1, "loop": true})");
  Clip("runB", R"({"length": 2, "loop": true})");
  Clip("idle", R"({"length": 1, "loop": true})");
  Controller("a", R"({"parameters": {"SpeedK": 1}, "defaultState": "Idle",
      "states": {"Idle": {"clip": "idle"}, "Run": {"clip": "runA"}},
      "transitions": [{"trigger": "ToRun", "to": "Run"}, {"trigger": "ToIdle", "to": "Idle"}]})");
  Controller("b", R"({"parameters": {"SpeedK": 0.3, "Variant": 2}, "defaultState": "Idle",
      "states": {"Idle": {"clip": "idle"}, "Run": {"clip": "runB"}},
      "transitions": [{"trigger": "ToIdle", "to": "Idle"}]})");
  Controller("c", R"({"states": {"Stand": {"clip": "idle"}}})");
  Animator* a = Unit("a");
  a->SetFloat("SpeedK", 0.8f);
  a->Play("Run");
  // 0.25 s of the one-second runA is a normalised time of 0.25. After the swap it is still 0.25,
  // which in the two-second runB means 0.5 s: the fraction is kept, not the seconds.
  tw->Frames(2, 0.125f);
  a->SetTrigger("ToIdle");
  a->SetController(Load("b"));
  EXPECT_EQ(a->controller.name, "b");
  EXPECT_EQ(a->CurrentStateName(), "Run");
  EXPECT_EQ(a->CurrentClip()->name, "runB");
  EXPECT_NEAR(a->NormalizedTime(), 0.25f, 1e-5) << "goes on at the same point of the state";
  // A parameter known to both controllers keeps its current value, so 0.8 wins over the 0.3 in
  // "b". Variant is new and starts with the value given there.
  EXPECT_FLOAT_EQ(a->GetFloat("SpeedK"), 0.8f);
  EXPECT_FLOAT_EQ(a->GetFloat("Variant"), 2);
  EXPECT_TRUE(a->IsTriggerSet("ToIdle"));
  // The trigger was set under "a" and is used up by the transition of "b", so a waiting trigger
  // survives the swap in working order.
  tw->Frames(1);
  EXPECT_EQ(a->CurrentStateName(), "Idle");

  a->SetController(Load("c"));
  EXPECT_EQ(a->CurrentStateName(), "Stand") << "no state of that name: the default state";
  EXPECT_FALSE(a->HasParameter("SpeedK"));
}

TEST_F(AnimatorTest, AFloatKeySetsTheParameterOfItsNameInWhicheverControllerPlays) {
  Clip("idle", R"({"length": 1, "loop": true})");
  Controller("a", R"({"parameters": {"SpeedK": 1, "Variant": 0}, "states": {"Idle": {"clip": "idle"}}})");
  // The same parameters as in "a", listed the other way round. A key that reused a place found in
  // another controller could write to Variant, which is why Variant is checked along with SpeedK.
  Controller("b", R"({"parameters": {"Variant": 0, "SpeedK": 1}, "states": {"Idle": {"clip": "idle"}}})");
  Controller("c", R"({"parameters": {"Variant": 0}, "states": {"Idle": {"clip": "idle"}}})");
  Animator* x = Unit("a");
  Animator* y = Unit("b");
  Animator::FloatKey key("SpeedK");
  // one key used by turns on animators whose controllers hold the parameter at other places
  x->SetFloat(key, 0.25f);
  y->SetFloat(key, 0.5f);
  x->SetFloat(key, 0.75f);
  EXPECT_FLOAT_EQ(x->GetFloat("SpeedK"), 0.75f);
  EXPECT_FLOAT_EQ(x->GetFloat("Variant"), 0);
  EXPECT_FLOAT_EQ(y->GetFloat("SpeedK"), 0.5f);
  EXPECT_FLOAT_EQ(y->GetFloat("Variant"), 0);

  x->SetController(Load("b"));
  x->SetFloat(key, 2);
  EXPECT_FLOAT_EQ(x->GetFloat("SpeedK"), 2) << "found again after the swap";
  EXPECT_FLOAT_EQ(x->GetFloat("Variant"), 0);
  x->SetController(Load("c"));
  x->SetFloat(key, 3);
  EXPECT_FLOAT_EQ(x->GetFloat("Variant"), 0) << "a controller without the name ignores it";
  EXPECT_FALSE(x->HasParameter("SpeedK"));
}

TEST_F(AnimatorTest, SamplesChildPartsBetweenKeys) {
  // The keys of "active" mix numbers and a boolean on purpose, as both spellings are accepted.
  Clip("pose", R"({"length": 1, "curves": [
      {"path": "Body/ArmL", "property": "position", "keys": [[0, 0,0,0], [1, 2,4,0]]},
      {"path": "Body", "property": "rotation", "keys": [[0, 0,0,0], [1, 0,720,0]]},
      {"path": "Body", "property": "scale", "smooth": true, "keys": [[0, 1,1,1], [0.5, 2,2,2], [1, 1,1,1]]},
      {"path": "Body/ArmL", "property": "active", "keys": [[0, 1], [0.3, 0], [0.6, true]]},
      {"path": "Hud", "property": "anchoredPosition", "keys": [[0, 0,0], [1, 100,-50]]},
      {"path": "Hud", "property": "opacity", "keys": [[0, 1], [1, 0]]}]})");
  OneState("k", "pose");
  Animator* a = Unit("k");
  GameObject* hud = w().CreateObject("Hud", &a->GetTransform());
  hud->AddComponent<Behaviour>();  // not a target: the property goes to the component that takes it
  auto* rect = hud->AddComponent<FakeRect>();
  // Hud was added after the controller had been set, so its curves have no target until the
  // animator looks up its parts again.
  a->Rebind();
  GameObject& arm = Part(a, "Body/ArmL").GetGameObject();

  // Straight curves are 0.375 of the way: x = 2 * 0.375 = 0.75 and the spin is 720 * 0.375 = 270
  // degrees. Blending rotations would show no spin, since 0 and 720 degrees are the same
  // orientation.
  tw->Frames(3, 0.125f);  // 0.375 s
  EXPECT_NEAR(Part(a, "Body/ArmL").LocalPosition().x, 0.75f, 1e-5);
  EXPECT_NEAR(Part(a, "Body/ArmL").LocalPosition().y, 1.5f, 1e-5);
  EXPECT_NEAR(Part(a, "Body").LocalEulerAngles().y, 270, 1e-3) << "Euler angles blend as numbers: a spin";
  const float s = Part(a, "Body").LocalScale().x;
  EXPECT_GT(s, 1.75f) << "smooth keys ease past the straight line (1.75 at this time)";
  EXPECT_LT(s, 2.0f);
  EXPECT_FALSE(arm.ActiveSelf()) << "stepped: off from 0.3";
  EXPECT_NEAR(rect->anchored.x, 37.5f, 1e-4);
  EXPECT_NEAR(rect->anchored.y, -18.75f, 1e-4);
  EXPECT_NEAR(rect->opacity, 0.625f, 1e-5);

  // The spin stands at 540 degrees, read back as 180, and the key at 0.6 has switched the arm on
  // again.
  tw->Frames(3, 0.125f);  // 0.75 s
  EXPECT_TRUE(arm.ActiveSelf());
  EXPECT_NEAR(Part(a, "Body").LocalEulerAngles().y, 180, 1e-3);
}

TEST_F(AnimatorTest, ADestroyedTargetComponentIsLookedUpAgainWhenTheClipStarts) {
  Clip("fade",
       R"({"length": 1, "curves": [{"path": "Hud", "property": "opacity", "keys": [[0, 1], [1, 0]]}]})");
  OneState("k", "fade");
  Animator* a = Unit("k");
  GameObject* hud = w().CreateObject("Hud", &a->GetTransform());
  auto* first = hud->AddComponent<FakeRect>();
  a->Rebind();
  tw->Frames(2, 0.125f);
  EXPECT_NEAR(first->opacity, 0.75f, 1e-5);

  // From here on "first" dangles and must not be read. The clip is still running with its old
  // binding, so the frame below also shows that the animator copes with a target that is gone.
  w().DestroyImmediate(first);
  auto* second = hud->AddComponent<FakeRect>();
  tw->Frames(1, 0.125f);
  EXPECT_EQ(second->opacity, 1.0f) << "the clip goes on with what it bound; the new component waits";
  // Playing the current state again starts it from 0 and looks up its targets anew. Opacity is
  // then 0.75 after 0.25 s; going on from the old time would give 0.375.
  ASSERT_TRUE(a->Play("Main"));
  tw->Frames(2, 0.125f);
  EXPECT_NEAR(second->opacity, 0.75f, 1e-5);
}

TEST_F(AnimatorTest, HandlersMayChangeStateOrDestroyTheObjectWhileRaised) {
  Clip("two",
       R"({"length": 1, "events": [{"time": 0.2, "name": "First"}, {"time": 0.4, "name": "Second"}]})");
  Clip("other", R"({"length": 1, "events": [{"time": 0, "name": "OtherStart"}]})");
  Controller("k", R"({"defaultState": "A", "states": {"A": {"clip": "two"}, "B": {"clip": "other"}}})");

  Animator* a = Unit("k");
  std::vector<std::string> log;
  // Declared before it is assigned so that the handler can capture it by reference and remove
  // itself while it runs.
  Subscription self;
  self = a->AddEventHandler("First", [&] {
    log.push_back("First");
    a->RemoveEventHandler(self);
    a->Play("B");
  });
  handlers.push_back(a->AddEventHandler("First", [&] { log.push_back("First again"); }));
  handlers.push_back(a->AddEventHandler("Second", [&] { log.push_back("Second"); }));
  handlers.push_back(a->AddEventHandler("OtherStart", [&] { log.push_back("OtherStart"); }));
  // The frame covers both events of the clip. Leaving the state at 0.2 drops Second, but the other
  // handler of First is still called, because that raise had already begun.
  BigFrame(0.5f);
  EXPECT_EQ(log, (std::vector<std::string>{"First", "First again"}))
      << "the new state's events wait for its frame";
  EXPECT_EQ(a->CurrentStateName(), "B");
  tw->Frames(1);
  EXPECT_EQ(log.back(), "OtherStart");
  // Only the handler that did not remove itself is left.
  EXPECT_EQ(a->EventHandlerCount("First"), 1);

  Animator* doomed = Unit("k");
  Ref<Animator> ref(doomed);
  int seconds = 0;
  // The handler destroys the object whose animator is in the middle of raising events. The pointer
  // is captured by value, and nothing may use it after this call except through ref.
  handlers.push_back(
      doomed->AddEventHandler("First", [&, doomed] { w().DestroyImmediate(&doomed->GetGameObject()); }));
  handlers.push_back(doomed->AddEventHandler("Second", [&] { ++seconds; }));
  BigFrame(0.5f);
  EXPECT_FALSE(ref);
  // Second at 0.4 lies within the same frame, so a count of 0 shows that the raise ended with the
  // object.
  EXPECT_EQ(seconds, 0);
  tw->Frames(2);  // the system has let go of it
}

TEST_F(AnimatorTest, ClipPlayerPlaysItsClipOnceOrOnRequest) {
  // The curve has no path, so it drives the object that holds the player.
  Clip("pop", R"({"length": 0.5, "curves": [{"property": "scale", "keys": [[0, 1,1,1], [0.5, 2,2,2]]}],
      "events": [{"time": 0.5, "name": "Done"}]})");
  GameObject* go = w().CreateObject("Prop");
  auto* p = go->AddComponent<ClipPlayer>();
  p->clip.asset = w().GetAssets().Get<AnimationClip>("pop");
  ASSERT_TRUE(p->clip);
  auto done = std::make_shared<int>(0);
  handlers.push_back(p->AddEventHandler("Done", [done] { ++*done; }));
  // Nobody calls Play: the clip starts by itself and ends halfway through this second. The event
  // at the very end is raised once and the scale stays at the last key.
  tw->Frames(4, 0.25f);
  EXPECT_FALSE(p->IsPlaying());
  EXPECT_EQ(go->GetTransform().LocalScale(), Vec3(2));
  EXPECT_EQ(*done, 1);
  p->Play();
  tw->Frames(1, 0.125f);
  // Play began again at 0, so 0.125 s of 0.5 s is a quarter of the way from 1 to 2.
  EXPECT_NEAR(go->GetTransform().LocalScale().x, 1.25f, 1e-5);
}

// Players that play one clip at the same or at different times share samples; each must still get
// exactly the pose the curve gives at its own time, written as a plain Euler write would write it,
// also after somebody else turned a part the clip holds still.
TEST_F(AnimatorTest, EveryPlayerGetsTheExactPoseOfItsOwnTime) {
  // The shapes are picked for edge cases: two keys at 0.2 make the rotation of Body jump, and the
  // single key on the root holds it still throughout.
  Clip("run", R"({"length": 0.5, "loop": true, "curves": [
      {"path": "Body/ArmL", "property": "rotation", "smooth": true,
       "keys": [[0, 0,0,-10], [0.125, 35,0,-10], [0.25, 0,0,-10], [0.375, -35,0,-10], [0.5, 0,0,-10]]},
      {"path": "Body", "property": "position", "smooth": true,
       "keys": [[0, 0,0.65,0], [0.125, 0,0.6,0], [0.25, 0,0.65,0], [0.5, 0,0.65,0]]},
      {"path": "Body", "property": "rotation", "keys": [[0, 10,0,0], [0.2, 10,6,0], [0.2, 10,-6,3], [0.5, 10,0,0]]},
      {"path": "", "property": "rotation", "keys": [[0, -6,0,0]]}]})");
  std::shared_ptr<const AnimationClip> clip = w().GetAssets().Get<AnimationClip>("run");
  ASSERT_TRUE(clip);
  // groups of players with the same time (same start, same speed) beside players of their own time,
  // more distinct times than a curve keeps samples for
  const float speeds[] = {1, 1, 1, 0.75f, 1.3f, 2, 0.9f, 1.1f, 1.7f, 0.6f, 1, 1.45f};
  std::vector<ClipPlayer*> players;
  // The index modulo 3 later decides the start frame, so of the speed 1 players only 1 and 10 run
  // in step, while 0, 1 and 2 follow each other a frame apart.
  for (size_t i = 0; i < std::size(speeds); ++i) {
    GameObject* unit = w().CreateObject("Unit");
    GameObject* body = w().CreateObject("Body", &unit->GetTransform());
    w().CreateObject("ArmL", &body->GetTransform());
    auto* p = unit->AddComponent<ClipPlayer>();
    p->playOnStart = false;
    p->speed = speeds[i];
    players.push_back(p);
  }
  Transform& scratch = w().CreateObject("Scratch")->GetTransform();
  // 40 frames are about 0.67 s, so a player at speed 1 that starts at once passes the loop point
  // at 0.5 s.
  for (int frame = 0; frame < 40; ++frame) {
    if (frame < 3)  // three start frames: the later players of a group start with it
      for (size_t i = static_cast<size_t>(frame); i < players.size(); i += 3) players[i]->Play(clip);
    // The root has one constant key, so a player that skipped writing unchanged values would leave
    // it at 90 degrees. The turn comes before the step, and the same frame has to put the pose
    // back.
    if (frame == 20) players[4]->GetTransform().SetLocalEulerAngles({0, 90, 0});
    tw->Frames(1, 1.0f / 60.0f);
    for (size_t i = 0; i < players.size(); ++i) {
      ClipPlayer* p = players[i];
      if (!p->IsPlaying()) continue;  // its group starts later
      for (const AnimationClip::Curve& curve : clip->curves) {
        float v[4];
        // A fresh hint makes this sample independent of what the players or earlier checks have
        // looked up.
        int hint = 0;
        curve.Sample(p->Time(), v, hint);
        const Transform& part = curve.path.empty() ? p->GetTransform() : *p->GetTransform().Find(curve.path);
        SCOPED_TRACE("frame " + std::to_string(frame) + ", player " + std::to_string(i) + ", \"" +
                     curve.path + "\" " + curve.property);
        // The clip holds position and rotation curves only, so the other branch can treat its
        // values as Euler angles.
        if (curve.kind == AnimatedProperty::Position) {
          EXPECT_EQ(part.LocalPosition(), Vec3(v[0], v[1], v[2]));
        } else {
          // Starting from the identity keeps the expected rotation from depending on what the
          // previous check wrote.
          scratch.SetLocalRotation(Quat(1, 0, 0, 0));
          scratch.SetLocalEulerAngles(Vec3(v[0], v[1], v[2]));
          const Quat got = part.LocalRotation(), want = scratch.LocalRotation();
          // Compared bit for bit in effect, with no tolerance: even the negated quaternion, which
          // is the same orientation, would fail.
          EXPECT_TRUE(got.w == want.w && got.x == want.x && got.y == want.y && got.z == want.z);
        }
      }
    }
  }
}

}  // namespace
