/*
 * Pins the order in which a world calls its systems and shows that it follows each system's place,
 * not the time of its creation. Probe systems write a phase letter and their place to the vector
 * behind gLog, and the tests compare that log with a written-out sequence. gLog must point at a
 * live vector while a world with probes runs, so those tests set it before the world is made and
 * clear it after the world is gone. The other tests cover the claim of a class to its place and
 * the systems that a loaded scene brings in.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/anim/AnimationSystem.h"
#include "engine/audio/AudioSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/SettingsCommitSystem.h"
#include "engine/platform/StoredSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiSystem.h"

using namespace engine;

namespace {

// The frame's system order. Changing it changes what the game does in a frame: do it here on purpose.
const std::vector<std::string> kFrameOrder{
    "UiEvents", "ServicesPump", "Physics", "Rope",        "Animation",     "Cameras",        "Ui",
    "Render",   "Audio",        "Haptics", "EventOutbox", "DebouncedSave", "SettingsCommit",
};

TEST(SystemOrderTest, TheFrameOrderIsPinned) {
  std::vector<std::string> names(std::begin(kSystemOrderNames), std::end(kSystemOrderNames));
  EXPECT_EQ(names, kFrameOrder);
  // Ties these classes to the names of their places, so a changed kOrder fails here even when the
  // list of names is untouched.
  const std::vector<std::pair<SystemOrder, std::string>> classes{
      {EventSystem::kOrder, "UiEvents"},      {PhysicsWorld::kOrder, "Physics"},
      {AnimationSystem::kOrder, "Animation"}, {UiSystem::kOrder, "Ui"},
      {RenderSystem::kOrder, "Render"},       {AudioSystem::kOrder, "Audio"},
      {HapticsService::kOrder, "Haptics"},    {SettingsCommitSystem::kOrder, "SettingsCommit"},
  };
  for (const auto& [place, name] : classes) EXPECT_EQ(SystemOrderName(place), name);
}

// A stand-in system at any place that logs its place in every phase.
std::vector<std::pair<char, SystemOrder>>* gLog = nullptr;
// The place is a template parameter, so each one gives a class of its own; AddSystem and GetSystem
// tell systems apart by class.
template <SystemOrder P>
struct Probe final : WorldSystem {
  static constexpr SystemOrder kOrder = P;
  void BeginFrame(World&) override { gLog->push_back({'B', P}); }
  void FixedStep(World&, float) override { gLog->push_back({'F', P}); }
  void AfterUpdate(World&, float) override { gLog->push_back({'A', P}); }
  void Render(World&) override { gLog->push_back({'R', P}); }
  void EndFrame(World&) override { gLog->push_back({'E', P}); }
  void OnLayerChanged(GameObject&) override { gLog->push_back({'L', P}); }
};

// Adds the probes from the last place to the first: for three places the pack 0, 1, 2 gives 2, 1,
// 0. A fold over the comma operator runs from left to right, so this creation order is certain.
template <size_t... I>
void AddProbesBackwards(World& w, std::index_sequence<I...>) {
  constexpr size_t n = sizeof...(I);
  (w.AddSystem<Probe<static_cast<SystemOrder>(n - 1 - I)>>(), ...);
}

TEST(SystemOrderTest, EveryPhaseCallsSystemsInPlaceOrderWhateverTheCreationOrder) {
  std::vector<std::pair<char, SystemOrder>> log;
  gLog = &log;
  {
    TestWorld tw;
    AddProbesBackwards(tw.world(), std::make_index_sequence<kSystemPlaces>{});
    // The count matches the probes alone, so a new TestWorld brings no system of its own that
    // could take a place first.
    ASSERT_EQ(tw->Systems().size(), kSystemPlaces);
    // A frame as long as one fixed step runs FixedStep once, so the log gets a single 'F' for each
    // place.
    tw.Frames(1, tw->GetTime().fixedDeltaTime);
    // The layer is changed after the frame, which puts the 'L' entries at the end of the expected
    // log.
    tw->CreateObject("o")->SetLayer(3);
    std::vector<std::pair<char, SystemOrder>> expected;
    for (char phase : std::string("BFAREL"))
      for (size_t i = 0; i < kSystemPlaces; ++i) expected.push_back({phase, static_cast<SystemOrder>(i)});
    EXPECT_EQ(log, expected);
    // lookups go by class: a place taken by another class does not answer for this one
    EXPECT_NE(tw->GetSystem<Probe<SystemOrder::Physics>>(), nullptr);
    // The physics place is taken, but by a Probe, so asking for PhysicsWorld finds nothing.
    EXPECT_EQ(tw->GetSystem<PhysicsWorld>(), nullptr);
  }
  gLog = nullptr;
}

// Creates two systems from its first BeginFrame, one at an earlier place and one at a later one.
struct Maker final : WorldSystem {
  static constexpr SystemOrder kOrder = SystemOrder::Animation;
  // Adds its probes on each call, so the test that uses it runs a single frame.
  void BeginFrame(World& w) override {
    w.AddSystem<Probe<SystemOrder::Physics>>();
    w.AddSystem<Probe<SystemOrder::Render>>();
  }
};

TEST(SystemOrderTest, ASystemAddedDuringAPhaseJoinsAtItsPlace) {
  // a system created by a later one's hook is called after it in the same phase only if its place is
  // later; nothing is called twice
  std::vector<std::pair<char, SystemOrder>> log;
  gLog = &log;
  {
    TestWorld tw;
    tw->AddSystem<Maker>();
    tw.Frames(1, tw->GetTime().fixedDeltaTime);
  }
  gLog = nullptr;
  // Maker sits at Animation, between the two. When it adds them in BeginFrame the turn of Physics
  // has passed, so only Render gets a 'B'; from FixedStep on both are called, Physics first.
  const std::vector<std::pair<char, SystemOrder>> expected{
      {'B', SystemOrder::Render},  {'F', SystemOrder::Physics}, {'F', SystemOrder::Render},
      {'A', SystemOrder::Physics}, {'A', SystemOrder::Render},  {'R', SystemOrder::Physics},
      {'R', SystemOrder::Render},  {'E', SystemOrder::Physics}, {'E', SystemOrder::Render},
  };
  EXPECT_EQ(log, expected);
}

// Loads a scene of the objects; the systems that no component makes are added before the scene
// (servicesFirst) or after its first frames.
// Another class that claims the physics place.
struct Squatter final : WorldSystem {
  // Needs no hooks: its claim to a place that PhysicsWorld also declares is all the test uses.
  static constexpr SystemOrder kOrder = SystemOrder::Physics;
};

TEST(SystemOrderTest, APlaceHoldsOneSystem) {
  TestWorld tw;
  auto settings = StoredSettings::OpenInMemory();
  auto other = StoredSettings::OpenInMemory();
  SettingsCommitSystem& first = tw->AddSystem<SettingsCommitSystem>(*settings);
  // A refused add returns the system already there, which keeps the settings it was made with; the
  // next line checks that.
  EXPECT_EQ(&tw->AddSystem<SettingsCommitSystem>(*other), &first) << "the second one of a class is refused";
  EXPECT_EQ(&first.Settings(), settings.get());
  EXPECT_EQ(tw->Systems().size(), 1u);
  // Physics has to hold its place before Squatter asks for it. EXPECT_DEATH runs its statement in
  // a child process, so this world outlives the abort.
  PhysicsWorld::Of(tw.world());
  EXPECT_DEATH(tw->AddSystem<Squatter>(), "two system classes declare the place Physics");
}

// Returns the places of the systems in the order the world holds them, after loading a scene built
// from the given objects.
std::vector<SystemOrder> PlacesAfterLoading(const std::vector<std::string>& objects, bool servicesFirst) {
  TestWorld tw;
  auto settings = StoredSettings::OpenInMemory();
  auto addServices = [&] {
    tw->AddSystem<SettingsCommitSystem>(*settings);
    HapticsService::Of(tw.world());
    AudioSystem::Of(tw.world());
  };
  if (servicesFirst) addServices();
  Json doc{{"objects", Json::array()}};
  for (const auto& o : objects) doc["objects"].push_back(Json::parse(o));
  std::vector<DataError> errors;
  EXPECT_NE(tw.LoadSceneJson(doc, "S", LoadSceneMode::Single, &errors), nullptr);
  // The streamed part is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(errors.empty()) << errors.front().ToString();
  tw.Frames(2);
  // By now the scene has run two frames, so the services join a world whose other systems already
  // exist.
  if (!servicesFirst) addServices();
  std::vector<SystemOrder> places;
  for (WorldSystem* s : tw->Systems()) places.push_back(s->Place());
  return places;
}

TEST(SystemOrderTest, ScenesWithComponentsInAnotherOrderGetTheSameSystemOrder) {
  const std::vector<std::string> objects{
      R"({"name": "body", "components": [{"type": "Rigidbody"}, {"type": "BoxCollider"}]})",
      R"({"name": "camera", "components": [{"type": "Camera"}]})",
      R"({"name": "canvas", "components": [{"type": "Canvas"}]})",
      R"({"name": "mesh", "components": [{"type": "MeshRenderer"}]})",
      R"({"name": "anim", "components": [{"type": "Animator"}]})",
  };
  const std::vector<std::string> reversed(objects.rbegin(), objects.rend());
  const auto first = PlacesAfterLoading(objects, true);
  // Turns round both things at once: the objects come in reverse and the services after the scene
  // instead of before it.
  const auto second = PlacesAfterLoading(reversed, false);
  EXPECT_EQ(first, second);
  // Places without a system, such as Rope here, are simply absent; the rest keep the order of the
  // full list.
  const std::vector<SystemOrder> expected{
      SystemOrder::UiEvents, SystemOrder::Physics, SystemOrder::Animation,
      SystemOrder::Cameras,  SystemOrder::Ui,      SystemOrder::Render,
      SystemOrder::Audio,    SystemOrder::Haptics, SystemOrder::SettingsCommit,
  };
  EXPECT_EQ(first, expected);
}

}  // namespace
