/*
 * Plays pointer gestures into a scene with a full-screen detector and checks the events it raises,
 * then its direction rule and its instance rule. A press, two moves and a release each get a frame
 * of their own, so every event can be tied to one step of the gesture. The direction is also
 * tested directly through SwipeOf, without a world. The last test follows Instance as components
 * are created and destroyed.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/testing/TestWorld.h"
#include "game/input/InputSystem.h"

using engine::Json;
using engine::Vec2;
using Dir = InputSystem::SwipeDirection;

namespace {

// A camera looking along +z and a full-screen transparent area that carries the detector.
const char* const kScene = R"({"objects": [
  {"name": "cam", "tag": "MainCamera", "components": [{"type": "Camera"}]},
  {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
    {"name": "Area", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                                    {"type": "Image", "color": "#00000000"}, {"type": "InputSystem"}]}]}]})";

TEST(InputSystemTest, ReleaseDecidesTheSwipeFromTheWorldPointsOfPressAndRelease) {
  struct Case {
    const char* name;
    // Offset from press to release, with y pointing up. The longer axis decides: {120, -100} goes
    // right because 120 beats 100, even though the pointer also moves down.
    Vec2 move;
    std::optional<Dir> swipe;
  } cases[] = {{"right", {200, 0}, Dir::Right},
               {"left", {-150, 40}, Dir::Left},
               {"up", {30, 300}, Dir::Up},
               {"down", {-60, -90}, Dir::Down},
               {"no movement", {0, 0}, std::nullopt},
               {"mostly sideways", {120, -100}, Dir::Right}};
  for (const Case& c : cases) {
    engine::TestWorld tw;
    ASSERT_NE(tw.LoadSceneJson(Json::parse(kScene)), nullptr);
    tw.Frames(1);
    InputSystem* input = InputSystem::Instance();
    ASSERT_NE(input, nullptr);
    int touches = 0, releases = 0, swipes = 0;
    Dir last{};
    Vec2 dragged{0.0f};
    // The handlers write to the locals above by reference. The subscriptions are declared after
    // those locals and after the world, so they are destroyed before either.
    engine::Subscription touch = input->OnTouch.Subscribe([&] { ++touches; });
    engine::Subscription release = input->OnRelease.Subscribe([&] { ++releases; });
    engine::Subscription swipe = input->OnSwipe.Subscribe([&](Dir d) {
      ++swipes;
      last = d;
    });
    engine::Subscription drag = input->OnDragAction.Subscribe([&](Vec2 d) { dragged += d; });

    const Vec2 start{360, 640};
    tw.PointerDown(start);
    tw.Frames(1);
    EXPECT_EQ(touches, 1) << c.name;
    // Moving in two halves shows that a drag reports the step since the last one. For "right" the
    // steps are 100 and 100, which sum to 200; distances from the start would sum to 300.
    tw.PointerMove(start + c.move * 0.5f);
    tw.Frames(1);
    tw.PointerMove(start + c.move);
    tw.Frames(1);
    EXPECT_EQ(releases, 0) << c.name;
    tw.PointerUp(start + c.move);
    tw.Frames(1);
    EXPECT_EQ(releases, 1) << c.name;
    EXPECT_NEAR(dragged.x, c.move.x, 1e-3) << c.name << ": the drags add up to the movement";
    EXPECT_NEAR(dragged.y, c.move.y, 1e-3) << c.name;
    EXPECT_EQ(swipes, c.swipe ? 1 : 0) << c.name;
    if (c.swipe) {
      EXPECT_EQ(last, *c.swipe) << c.name;
    }
    EXPECT_NEAR(input->_startTouchPosition.z, 0.3f, 1e-4) << "projected at the near-clip distance";
  }
}

// A tie between |x| and |y| has no direction, and z plays no part: {-2, 2, 5} is no swipe although
// z is the largest. A lead of 0.001 is enough, as {1, 0.999, 0} shows.
TEST(InputSystemTest, EqualMagnitudesOrNoMovementAreNoSwipe) {
  struct Case {
    engine::Vec3 d;
    std::optional<Dir> swipe;
  } cases[] = {{{1, 1, 0}, std::nullopt},  {{-2, 2, 5}, std::nullopt},   {{0, 0, 0}, std::nullopt},
               {{0, -0.1f, 0}, Dir::Down}, {{1, 0.999f, 0}, Dir::Right}, {{-0.5f, -0.6f, 0}, Dir::Down}};
  for (const Case& c : cases) EXPECT_EQ(InputSystem::SwipeOf(c.d), c.swipe) << c.d.x << "," << c.d.y;
}

TEST(InputSystemTest, TheFirstCreatedIsTheInstanceUntilItIsDestroyed) {
  engine::TestWorld tw;
  engine::GameObject* a = tw->CreateObject("a");
  InputSystem* first = a->AddComponent<InputSystem>();
  tw->CreateObject("b")->AddComponent<InputSystem>();
  EXPECT_EQ(InputSystem::Instance(), first);
  // The component on "b" is still alive after this, but it is not promoted. The place stays empty
  // until a new component is created.
  tw->Destroy(a);
  tw.Frames(1);
  EXPECT_EQ(InputSystem::Instance(), nullptr) << "a destroyed one counts as none";
  InputSystem* third = tw->CreateObject("c")->AddComponent<InputSystem>();
  EXPECT_EQ(InputSystem::Instance(), third);
}

}  // namespace
