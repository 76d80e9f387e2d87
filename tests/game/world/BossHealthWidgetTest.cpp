/*
 * Checks a boss's health bar in the scene and on the screen. The fixture spawns the shipped bar as
 * a child of the boss, so moving or turning the boss carries the bar along. SetMax has to come
 * first in each test, since the bar is inactive until then; after that a frame lets the screen
 * position and the visibility follow the scene.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/Camera.h"
#include "engine/testing/TestWorld.h"
#include "game/world/BossHealthWidget.h"
#include "support/TestPaths.h"

using engine::Vec3;

namespace {

// The shipped bar over a boss standing at the origin, seen by a camera 10 m behind it.
class BossHealthWidgetTest : public testing::Test {
 protected:
  void SetUp() override {
    engine::GameObject* cam = tw->CreateObject("Camera");
    cam->SetTag("MainCamera");
    cam->GetTransform().SetPosition({0, 3, -10});
    cam->AddComponent<engine::Camera>();
    boss = tw->CreateObject("Boss");
    engine::GameObject* bar = tw.Spawn("BossHealthBar", &boss->GetTransform());
    ASSERT_NE(bar, nullptr);
    widget = bar->GetComponent<BossHealthWidget>();
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(widget->text && widget->slider && widget->canvas && widget->follower);
    // The bar gets one frame in the world before a test looks at it.
    tw.Frames(1);
  }
  engine::TestWorld tw{engine::WorldConfig{MC_TEST_ASSETS_DIR, 1}};
  engine::GameObject* boss = nullptr;
  BossHealthWidget* widget = nullptr;
};

TEST_F(BossHealthWidgetTest, HiddenUntilSetMaxShowsTheFullBar) {
  EXPECT_FALSE(widget->GetGameObject().ActiveInHierarchy());
  widget->SetMax(24);
  EXPECT_TRUE(widget->GetGameObject().ActiveInHierarchy());
  EXPECT_FLOAT_EQ(widget->slider->MaxValue(), 24);
  EXPECT_FLOAT_EQ(widget->slider->Value(), 24);
  EXPECT_EQ(widget->text->GetText(), "24");
}

TEST_F(BossHealthWidgetTest, UpdateValueSetsTheLabelAndTheBar) {
  widget->SetMax(24);
  widget->UpdateValue(13);
  EXPECT_EQ(widget->text->GetText(), "13");
  EXPECT_FLOAT_EQ(widget->slider->Value(), 13);
  // The fill is a share of the maximum given to SetMax, so 13 of 24 is about 0.54.
  EXPECT_FLOAT_EQ(widget->slider->NormalizedValue(), 13.0f / 24.0f);
}

TEST_F(BossHealthWidgetTest, KeepsItsHeadingWhileTheBossTurns) {
  widget->SetMax(10);
  // A child inherits its parent's turn, so without a correction in the next frame the bar would
  // face 90 degrees.
  boss->GetTransform().SetEulerAngles({0, 90, 0});
  tw.Frames(1);
  const Vec3 e = widget->GetTransform().EulerAngles();
  EXPECT_NEAR(std::fmod(e.y + 360.0f, 360.0f), 0.0f, 1e-3f);
}

TEST_F(BossHealthWidgetTest, TheBarSitsAtTheBossesHeadOnScreenAndHidesBehindTheCamera) {
  widget->SetMax(10);
  tw.Frames(1);
  engine::Camera* camera = engine::Camera::Main(tw.world());
  const Vec3 head = camera->WorldToScreenPoint(widget->GetTransform().Position());
  const engine::Vec2 bar = widget->follower->ScreenPosition();
  // The two points come from separate paths, the camera's projection and the follower's own
  // result, and may differ by half a pixel.
  EXPECT_NEAR(bar.x, head.x, 0.5f);
  EXPECT_NEAR(bar.y, head.y, 0.5f);
  EXPECT_TRUE(widget->canvas->Enabled());

  boss->GetTransform().SetPosition({0, 0, -20});  // behind the camera
  // The camera stands at z = -10 and looks along +z, so z = -20 is 10 m behind it. The check is on
  // the canvas, not on whether the object is active.
  tw.Frames(1);
  EXPECT_FALSE(widget->canvas->Enabled());
}

}  // namespace
