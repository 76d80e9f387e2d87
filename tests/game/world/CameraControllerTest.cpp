/*
 * Drives the camera rig and its helpers through their views, pointer rays, screen shapes and
 * gyroscope tilt. The rig tests share one JSON scene and reach the controller through its
 * singleton; each Set call starts a blend that moves the camera's local pose and the pivot's turn
 * over timeRotate seconds. Following the target is separate: it moves the rig itself along z in
 * physics steps and depends on the game state. The last tests build their own small worlds for the
 * components that fit the view to the screen or tilt it.
 */
#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "engine/routines/Scheduler.h"
#include "engine/testing/TestWorld.h"
#include "game/flow/GameController.h"
#include "game/world/CameraConstantWidth.h"
#include "game/world/CameraController.h"
#include "game/world/CameraParallax.h"
#include "game/world/Castle.h"

using engine::Json;
using engine::Vec3;

namespace {

// A rig at the origin: controller > pivot > camera, a floor on "MouseCatcher" and a box on "Grid".
const char* const kRig = R"({"objects": [
  {"name": "save", "components": [{"type": "TempSaveLoad"}]},
  {"name": "game", "components": [{"type": "GameController", "isSlingController": true}]},
  {"id": "rig", "name": "Rig", "components": [{"type": "CameraController",
      "eulerGrid": [0, 0, 0], "eulerGame": [0, 90, 0],
      "positionWhenGrid": [0, 10, -10], "eulerWhenGrid": [45, 0, 0],
      "positionWhenGame": [0, 6, -8], "eulerWhenGame": [30, 0, 0],
      "positionWhenFight": [0, 8, -12], "eulerWhenFight": [35, 0, 0],
      "positionWhenWin": [2, 4, -6], "eulerWhenWin": [20, 10, 0],
      "timeRotate": 0.5, "smooth": 2, "parentT": {"ref": "pivot"}, "cameraT": {"ref": "cam"},
      "mainCamera": {"ref": "cam"}, "mouseCatherLayerMask": 65536}],
   "children": [{"id": "pivot", "name": "Pivot", "children": [
      {"id": "cam", "name": "Camera", "tag": "MainCamera", "position": [0, 10, -10], "rotation": [45, 0, 0],
       "components": [{"type": "Camera", "fieldOfView": 60}]}]}]},
  {"name": "Floor", "layer": "MouseCatcher", "position": [0, 0, 0],
   "components": [{"type": "BoxCollider", "size": [20, 0.1, 20]}]},
  {"name": "Cell", "layer": "Grid", "position": [0, 0.5, 0], "components": [{"type": "BoxCollider", "size": [1, 1, 1]}]}
]})";

class CameraControllerTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(tw.LoadSceneJson(Json::parse(kRig)), nullptr);
    // The first frame has to run before a test calls the controller or changes the scene.
    tw.Frames(1);
  }
  CameraController& rig() { return *CameraController::Instance(); }
  // The blends write this transform in local space, under the pivot, so the tests compare local
  // values.
  engine::Transform& cam() { return *rig().cameraT; }
  engine::TestWorld tw;
};

// Compares each component by itself, so eps is a limit per axis and not a distance.
void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(CameraControllerTest, SetGameBlendsLinearlyFromTheStoredStartAndEndsExactly) {
  cam().SetLocalPosition({50, 50, 50});  // a blend starts from the stored grid pose, not the current one
  rig().SetGame();
  // No frame has run since SetGame: the first step of the blend is taken inside the call.
  ExpectNear(cam().LocalPosition(), {0, 10, -10});
  tw.Seconds(0.25f);
  // 0.25 s of 0.5 s is halfway: y from 10 to 6 gives 8, z from -10 to -8 gives -9. One frame more
  // or less is 1/30 of the blend, about 0.13 m in y and 3 degrees of the pivot's turn, which the
  // tolerances allow for.
  ExpectNear(cam().LocalPosition(), {0, 8, -9}, 0.2f);
  EXPECT_NEAR(rig().parentT->LocalEulerAngles().y, 45, 4);
  tw.Seconds(0.5f);
  ExpectNear(cam().LocalPosition(), {0, 6, -8});
  EXPECT_NEAR(cam().LocalEulerAngles().x, 30, 1e-3);
  EXPECT_NEAR(rig().parentT->LocalEulerAngles().y, 90, 1e-3);
}

TEST_F(CameraControllerTest, ZeroDurationSetsTheEndOnTheFirstStep) {
  rig().timeRotate = 0;
  rig().SetFight();
  // With no duration there is nothing to wait for, so the end pose must stand as soon as the call
  // returns.
  ExpectNear(cam().LocalPosition(), {0, 8, -12});
  EXPECT_NEAR(cam().LocalEulerAngles().x, 35, 1e-3);
}

TEST_F(CameraControllerTest, OverlappingBlendsBothWriteUntilTheOlderEnds) {
  rig().SetFight();
  tw.Seconds(0.1f);
  rig().SetWin();  // does not stop the fight blend
  tw.Seconds(0.2f);
  // At 0.3 s both run: the fight blend lasts from 0 to 0.5 s, the win blend from 0.1 to 0.6 s.
  EXPECT_EQ(tw->Routines().Count(), 2u);
  tw.Seconds(0.25f);  // the fight blend ended; the win blend goes on
  EXPECT_EQ(tw->Routines().Count(), 1u);
  tw.Seconds(0.2f);
  // The win blend ends last, so its end pose is the one that stays.
  ExpectNear(cam().LocalPosition(), {2, 4, -6});
}

TEST_F(CameraControllerTest, SetFightFollowsTheCastlesCameraPoint) {
  engine::GameObject* castle = tw->CreateObject("castle");
  engine::GameObject* point = tw->CreateObject("point", &castle->GetTransform());
  // The point must be set before SetFight, which takes the follow target from the castle.
  castle->AddComponent<Castle>()->cameraPoint = &point->GetTransform();
  rig().SetFight();
  EXPECT_EQ(rig().FollowObject.Get(), &point->GetTransform());
}

TEST_F(CameraControllerTest, SetGameForcedJumpsToTheRunView) {
  rig().SetGameForced();
  // Unlike SetGame, this needs no time: camera and pivot are at their end values with no frame in
  // between.
  ExpectNear(cam().LocalPosition(), {0, 6, -8});
  EXPECT_NEAR(rig().parentT->LocalEulerAngles().y, 90, 1e-3);
}

TEST_F(CameraControllerTest, FollowsTheTargetZOnlyInTheRunAndFight) {
  engine::GameObject* unit = tw->CreateObject("unit");
  unit->GetTransform().SetPosition({3, 1, 20});
  // A target alone does not move the rig; the state must allow it too.
  rig().FollowObject = &unit->GetTransform();
  tw.Seconds(0.1f);
  EXPECT_FLOAT_EQ(rig().GetTransform().Position().z, 0) << "not in the grid phase";
  GameController::SetGameState(GameState::Run);
  tw.Frames(2);  // 2/60 s: one physics step of 0.02 s (plus the 1/60 s left from before)
  const float z = rig().GetTransform().Position().z;
  // With smooth 2 a step of 0.02 s covers 2 * 0.02 = 4% of the gap, about 0.8 of the 20 m, so the
  // rig has moved but is far from there.
  EXPECT_GT(z, 0);
  EXPECT_LT(z, 20);
  EXPECT_FLOAT_EQ(rig().GetTransform().Position().x, 0) << "x and y stay";
  rig().smooth = 100;  // smooth * step >= 1: one step reaches the target
  tw.Frames(2);
  // 100 * 0.02 = 2 is cut to 1, so the rig lands on 20 and does not overshoot.
  EXPECT_FLOAT_EQ(rig().GetTransform().Position().z, 20);
}

TEST_F(CameraControllerTest, PointerRaysFindTheFloorAndObjects) {
  engine::Camera* camera = CameraController::MainCamera();
  ASSERT_NE(camera, nullptr);
  // The box is 1 high around y = 0.5, so this is the middle of its top face.
  const Vec3 screen = camera->WorldToScreenPoint({0, 1, 0});
  tw->Input().SetPointer({screen.x, screen.y}, false);
  engine::GameObject* hit =
      CameraController::GetObjectUnderMouse(1 << tw->GetProject().LayerFromName("Grid"));
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->Name(), "Cell");
  // The floor box is 0.1 thick around y = 0, which puts its top at 0.05. The point lies clear of
  // the cell box.
  const Vec3 floor = camera->WorldToScreenPoint({4, 0.05f, 6});
  tw->Input().SetPointer({floor.x, floor.y}, false);
  ExpectNear(CameraController::GetCameraPositionOnFloor(), {4, 0.05f, 6}, 0.01f);
  tw->Input().SetPointer({360, 1279}, false);  // towards the sky
  // The view is 60 degrees high and pitched 45 down, so its top edge still looks 15 degrees down
  // and meets the ground about 37 m ahead. The floor ends at z = 10, so the ray misses, and a miss
  // reads as the zero vector.
  ExpectNear(CameraController::GetCameraPositionOnFloor(), {0, 0, 0});
  EXPECT_EQ(CameraController::GetObjectUnderMouse(1 << tw->GetProject().LayerFromName("Grid")), nullptr);
}

TEST(CameraConstantWidthTest, OrthographicSizeGrowsOnATallerScreen) {
  engine::TestWorld tw;
  tw->Input().screenSize = {720, 1280};
  engine::GameObject* go = tw->CreateObject("cam");
  auto* camera = go->AddComponent<engine::Camera>();
  camera->SetOrthographic(true);
  camera->SetOrthographicSize(10);
  go->AddComponent<CameraConstantWidth>();
  tw.Frames(1);
  EXPECT_NEAR(camera->OrthographicSize(), 10, 1e-4) << "a 9:16 screen keeps the camera as designed";
  tw->Input().screenSize = {900, 1950};  // 9:19.5
  tw.Frames(1);
  // Width is size * aspect, so a screen narrower by 19.5 / 16 needs a size larger by that factor:
  // 10 becomes about 12.19.
  EXPECT_NEAR(camera->OrthographicSize(), 10 * 19.5f / 16, 1e-3);
}

TEST(CameraConstantWidthTest, PerspectiveKeepsTheHorizontalAngle) {
  engine::TestWorld tw;
  engine::GameObject* go = tw->CreateObject("cam");
  auto* camera = go->AddComponent<engine::Camera>();
  camera->SetFieldOfView(60);
  go->AddComponent<CameraConstantWidth>();
  tw.Frames(1);
  EXPECT_NEAR(camera->FieldOfView(), 60, 1e-3);
  tw->Input().screenSize = {900, 1950};
  tw.Frames(1);
  // The vertical angle of 60 on 9:16 is about 36 across. Keeping those 36 on 9:19.5 takes about
  // 70.3 degrees of height. Passing the inverse aspect to CalcVerticalFov turns a vertical angle
  // into a horizontal one, which is how both sides are compared below.
  EXPECT_GT(camera->FieldOfView(), 60);
  // the horizontal angle on the tall screen equals the designed one
  EXPECT_NEAR(CameraConstantWidth::CalcVerticalFov(60, 1.0f / (720.0f / 1280.0f)),
              CameraConstantWidth::CalcVerticalFov(camera->FieldOfView(), 1.0f / (900.0f / 1950.0f)), 1e-2);
}

// With the whole design view kept, neither the design's width nor its height is ever cut off.
TEST(CameraConstantWidthTest, TheWholeDesignViewStaysOnEveryScreenShape) {
  struct Case {
    engine::Vec2 screen;
    float fov;
  };
  // The inner call gives the horizontal angle of the design view, the outer one the height that
  // angle needs on the tall screen, about 70.3 degrees.
  const float design = 60.0f,
              wide = CameraConstantWidth::CalcVerticalFov(
                  CameraConstantWidth::CalcVerticalFov(design, 1280.0f / 720.0f), 900.0f / 1950.0f);
  // Screens wider than the design keep 60 degrees, as a smaller angle would cut off the height;
  // the taller one has to open up to keep the width.
  const Case cases[] = {
      {{720, 1280}, design}, {{500, 500}, design}, {{1280, 720}, design}, {{900, 1950}, wide}};
  for (const Case& c : cases) {
    engine::TestWorld tw;
    engine::GameObject* go = tw->CreateObject("cam");
    auto* camera = go->AddComponent<engine::Camera>();
    camera->SetFieldOfView(design);
    go->AddComponent<CameraConstantWidth>()->m_KeepWholeDesignView = true;
    // One frame runs at the starting screen shape before the change, so the component has to react
    // to a new size while running.
    tw.Frames(1);
    tw->Input().screenSize = c.screen;
    tw.Frames(1);
    EXPECT_NEAR(camera->FieldOfView(), c.fov, 1e-2) << c.screen.x << "x" << c.screen.y;
  }
}

TEST(CameraParallaxTest, TiltStaysWithinItsLimits) {
  engine::TestWorld tw;
  engine::GameObject* parent = tw->CreateObject("parent");
  engine::GameObject* cam = tw->CreateObject("cam", &parent->GetTransform());
  auto* p = cam->AddComponent<CameraParallax>();
  p->m_CameraParent = &parent->GetTransform();
  tw.Frames(1);
  EXPECT_TRUE(tw->Input().gyroscopeEnabled);
  tw->Input().rotationRate = {-2, -3, 0};  // would tilt by 5 * 2 and 5 * 3 degrees per second
  tw.Seconds(1);
  // One second at 10 and 15 degrees per second would pass 3 degrees by far, so this is the limit.
  // Pitch goes to the camera and yaw to its parent.
  EXPECT_NEAR(cam->GetTransform().LocalEulerAngles().x, 3, 1e-3);
  EXPECT_NEAR(parent->GetTransform().LocalEulerAngles().y, 3, 1e-3);
  tw->Input().rotationRate = {2, 3, 0};
  tw.Seconds(2);
  // From 3 to -3 takes 0.6 s at 10 degrees per second, well within the 2 s. Euler angles read back
  // from 0 to 360, hence 357.
  EXPECT_NEAR(cam->GetTransform().LocalEulerAngles().x, 357, 1e-3) << "-3 degrees";
}

}  // namespace
