// A slingshot level carries the game's screens: the gold counter, the level label, the restart button,
// the win and lose screens; its slow-motion button changes the time scale without pulling or shooting.
#include <gtest/gtest.h>

#include "engine/scene/GameObject.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/flow/GameController.h"
#include "game/slingshot/RopeShootSystem.h"
#include "support/TestPaths.h"

namespace {

using Pelmora::Slingshot::RopeShootSystem;

class SlingLevelScreensTest : public testing::Test {
 protected:
  SlingLevelScreensTest() : tw(engine::WorldConfig{MC_TEST_ASSETS_DIR, 1}) {
    tw->Settings().SetInt("IsShowTerms", 1);
    tw->Settings().SetInt("Gold", 1234);
    EXPECT_TRUE(tw.LoadScene("Slingshot 1"));
    tw.Frames(2);
  }
  bool Active(const char* name) {
    engine::GameObject* go = tw->Find(name);
    EXPECT_NE(go, nullptr) << name;
    return go && go->ActiveInHierarchy();
  }
  std::string TextOf(const char* name) {
    engine::GameObject* go = tw->Find(name);
    const engine::Text* text = go ? go->GetComponent<engine::Text>() : nullptr;
    return text ? text->GetText() : "<none>";
  }
  void Tap(engine::Vec2 at) {
    tw.PointerDown(at);
    tw.Frames(1);
    tw.PointerUp(at);
    tw.Frames(1);
  }
  engine::TestWorld tw;
};

TEST_F(SlingLevelScreensTest, ScreensShowTheCounterAndLabelWithoutTheGrid) {
  EXPECT_FALSE(Active("GridScreen"));
  EXPECT_TRUE(Active("RestartButton"));
  EXPECT_TRUE(Active("GoldCounter"));
  // opened on its own, the level numbers itself by its place in the level list
  EXPECT_EQ(TextOf("Screens/TopBar/Level"), "LEVEL 6");
  EXPECT_EQ(TextOf("Screens/TopBar/GoldCounter/Gold"), "1234");
  GameController::Instance()->Lose();
  EXPECT_TRUE(Active("LoseScreen"));
  EXPECT_FALSE(Active("RestartButton"));
}

TEST_F(SlingLevelScreensTest, SlowMotionButtonNeitherPullsNorShoots) {
  RopeShootSystem* shooter = RopeShootSystem::Instance();
  ASSERT_NE(shooter, nullptr);
  ASSERT_TRUE(shooter->CanShoot());
  const auto* button = tw->Find("Slowmo")->GetComponent<engine::RectTransform>();
  ASSERT_NE(button, nullptr);
  Tap(button->ScreenRect().Center());
  EXPECT_EQ(tw->GetTime().timeScale, 0.25f);
  EXPECT_TRUE(shooter->CanShoot()) << "a tap on the button fired a shot";
  Tap(button->ScreenRect().Center());
  EXPECT_EQ(tw->GetTime().timeScale, 1.0f);
  EXPECT_TRUE(shooter->CanShoot());
  // a tap on the field shoots
  Tap({360, 640});
  EXPECT_FALSE(shooter->CanShoot());
}

}  // namespace
