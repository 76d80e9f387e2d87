/*
 * Loads a canvas with a fixed stick and a manager that refers to it, then checks when the stick is
 * hidden and what vector a push gives. The manager hides the stick's parent on the first frame, so
 * the push test has to show it again before it can press. InputVector is then read one frame after
 * the press.
 */
#include <gtest/gtest.h>

#include "engine/testing/TestWorld.h"
#include "game/input/JoystickManager.h"
#include "game/input/MainJoystick.h"

using engine::Json;
using engine::Vec2;
using engine::Vec3;

namespace {

// A fixed stick whose background is 200 units wide at (200, 300): 100 pixels from its centre is 1.
const char* const kScene = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
    {"id": "parent", "name": "JoystickParent", "components": [
       {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
       {"type": "Image", "color": "#00000000"},
       {"type": "Joystick", "background": {"ref": "bg"}, "handle": {"ref": "handle"}},
       {"type": "MainJoystick"}],
     "children": [{"id": "bg", "name": "Background", "components": [{"type": "RectTransform",
         "anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [200, 300], "sizeDelta": [200, 200]}],
       "children": [{"id": "handle", "name": "Handle", "components": [{"type": "RectTransform", "sizeDelta": [80, 80]}]}]}]}]},
  {"name": "manager", "components": [{"type": "JoystickManager",
     "joystickParent": {"ref": "parent"}, "joystick": {"ref": "parent"}}]}]})";

TEST(JoystickManagerTest, HidesTheJoystickOnTheFirstFrame) {
  engine::TestWorld tw;
  ASSERT_NE(tw.LoadSceneJson(Json::parse(kScene)), nullptr);
  JoystickManager* manager = JoystickManager::Instance();
  ASSERT_NE(manager, nullptr);
  ASSERT_TRUE(manager->joystickParent);
  // Still visible after loading: the hiding belongs to the first frame, not to the scene load.
  EXPECT_TRUE(manager->joystickParent->ActiveSelf());
  tw.Frames(1);
  EXPECT_FALSE(manager->joystickParent->ActiveSelf());
  ASSERT_NE(MainJoystick::Instance(), nullptr);
  EXPECT_EQ(MainJoystick::Instance()->Joystick(), manager->Joystick());
}

// The offset is divided by 100 to get the stick position, so {60, 80} is (0.6, 0.8). As 0.8 is
// forward, z becomes a full 1 and x stays 0.6. Without a forward part the whole vector is zero,
// even for {100, 0}, which is a full push to the side.
TEST(JoystickManagerTest, InputVectorIsFullForwardWhilePushedForwardAndSidewaysOnlyThen) {
  struct Case {
    const char* name;
    Vec2 drag;  // pixels from the stick's centre
    Vec3 expected;
  } cases[] = {{"forward and right", {60, 80}, {0.6f, 0, 1}}, {"forward and left", {-60, 80}, {-0.6f, 0, 1}},
               {"a little forward", {0, 30}, {0, 0, 1}},      {"only sideways", {100, 0}, {0, 0, 0}},
               {"backwards", {-30, -100}, {0, 0, 0}},         {"untouched", {0, 0}, {0, 0, 0}}};
  for (const Case& c : cases) {
    engine::TestWorld tw;
    ASSERT_NE(tw.LoadSceneJson(Json::parse(kScene)), nullptr);
    // This frame uses up the manager's hiding. If the parent were shown before it, the stick would
    // be hidden again before the press.
    tw.Frames(1);
    JoystickManager* manager = JoystickManager::Instance();
    manager->joystickParent->SetActive(true);  // hidden for play; shown again to push it
    // The background is anchored to the lower left corner, so (200, 300) is its centre in pointer
    // coordinates. The press alone deflects the stick; no move is needed.
    tw.PointerDown(Vec2(200, 300) + c.drag);
    tw.Frames(1);
    const Vec3 v = manager->InputVector();
    EXPECT_NEAR(v.x, c.expected.x, 1e-4f) << c.name;
    EXPECT_EQ(v.y, 0.0f) << c.name;
    EXPECT_EQ(v.z, c.expected.z) << c.name;
  }
}

// Neither reference is set in this scene, so the first frame's hiding and InputVector both have to
// cope with a missing joystick.
TEST(JoystickManagerTest, WithoutAJoystickThereIsNoInputAndNothingFails) {
  engine::TestWorld tw;
  ASSERT_NE(tw.LoadSceneJson(
                Json::parse(R"({"objects": [{"name": "m", "components": [{"type": "JoystickManager"}]}]})")),
            nullptr);
  tw.Frames(1);
  EXPECT_EQ(JoystickManager::Instance()->Joystick(), nullptr);
  EXPECT_EQ(JoystickManager::Instance()->InputVector(), Vec3(0.0f));
}

}  // namespace
