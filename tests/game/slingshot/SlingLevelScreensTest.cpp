// A slingshot level carries the game's screens: the gold counter, the level label, the restart button,
// the win and lose screens; its slow-motion button changes the time scale without pulling or shooting.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "engine/audio/AudioSystem.h"
#include "engine/platform/StoredSettings.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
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
  // The first object of that name, active or not.
  engine::GameObject* Named(std::string_view name) {
    engine::GameObject* found = nullptr;
    tw->ForEachObject([&](engine::GameObject& go) {
      if (!found && go.Name() == name) found = &go;
    });
    return found;
  }
  bool Active(const char* name) {
    engine::GameObject* go = Named(name);
    EXPECT_NE(go, nullptr) << name;
    return go && go->ActiveInHierarchy();
  }
  // The text of an object below the screens' root.
  std::string TextOf(const char* path) {
    engine::GameObject* screens = Named("Screens");
    engine::Transform* t = screens ? screens->GetTransform().Find(path) : nullptr;
    const engine::Text* text = t ? t->GetGameObject().GetComponent<engine::Text>() : nullptr;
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
  EXPECT_EQ(TextOf("TopBar/Level"), "LEVEL 6");
  EXPECT_EQ(TextOf("TopBar/GoldCounter/Gold"), "1234");
  GameController::Instance()->Lose();
  EXPECT_TRUE(Active("LoseScreen"));
  EXPECT_FALSE(Active("RestartButton"));
}

TEST_F(SlingLevelScreensTest, SlowMotionButtonNeitherPullsNorShoots) {
  RopeShootSystem* shooter = RopeShootSystem::Instance();
  ASSERT_NE(shooter, nullptr);
  ASSERT_TRUE(shooter->CanShoot());
  engine::GameObject* slowmo = Named("Slowmo");
  ASSERT_NE(slowmo, nullptr);
  const auto* button = slowmo->GetComponent<engine::RectTransform>();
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

TEST_F(SlingLevelScreensTest, EveryEnemyReachingTheFordDiesWithTheDeathSound) {
  auto& audio = engine::AudioSystem::Of(tw.world());
  audio.ClearPlayed();
  // nobody shoots: the enemies walk into the ford until it falls and the level is lost
  for (int i = 0; i < 60 * 40 && GameController::GameState() != GameState::End; ++i) tw.Frames(1);
  ASSERT_EQ(GameController::GameState(), GameState::End);
  EXPECT_TRUE(Active("LoseScreen"));
  const auto deaths = std::count_if(audio.Played().begin(), audio.Played().end(),
                                    [](const auto& p) { return p.clip == "Death"; });
  EXPECT_GE(deaths, 6);  // the sixth enemy at the ford loses the level
}

}  // namespace
