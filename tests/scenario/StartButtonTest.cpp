#include <gtest/gtest.h>

#include "engine/platform/StoredSettings.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/RectTransform.h"
#include "game/flow/GameController.h"
#include "support/TestPaths.h"

namespace {

// A returning player in the window: tapping START on the grid starts the run and hides the button.
TEST(StartButtonTest, TappingStartBeginsTheRun) {
  engine::TestWorld tw(engine::WorldConfig{MC_TEST_ASSETS_DIR, 1});
  tw->Settings().SetInt("FirstLevelComplited", 1);
  ASSERT_TRUE(tw.LoadScene("Level 2"));
  tw.Frames(2);
  ASSERT_EQ(GameController::GameState(), GameState::Grid);
  engine::GameObject* button = tw->Find("StartButton");
  ASSERT_NE(button, nullptr);
  const engine::Vec2 centre = button->GetComponent<engine::RectTransform>()->ScreenRect().Center();
  tw.PointerDown(centre);
  tw.Frames(1);
  tw.PointerUp(centre);
  tw.Frames(1);
  EXPECT_EQ(GameController::GameState(), GameState::Run);
  EXPECT_EQ(tw->Find("StartButton"), nullptr) << "the button goes away with the grid phase";
}

}  // namespace
