/*
 * Loads real level scenes and checks that the right tutorial overlay shows, that its hand moves
 * and that it points at the proper place on screen. Each case sets the window size and the stored
 * progress first, then loads the scene and runs two frames before the overlays are read. Positions
 * are compared in screen pixels, so interface objects and a grid cell in the world can be measured
 * against each other.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/platform/StoredSettings.h"
#include "engine/render/Camera.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/RectTransform.h"
#include "game/flow/GameController.h"
#include "game/grid/GridManager.h"
#include "game/grid/TutorAnimation.h"
#include "support/TestPaths.h"

namespace {

engine::Vec2 ScreenOf(engine::GameObject* go) {
  return go->GetComponent<engine::RectTransform>()->ScreenPosition();
}

struct HandCase {
  int firstLevel, preMerge;
  std::string overlay;  // the overlay that shows
  std::string scene;
  // The portrait size is the default; the last two cases replace it with a wide window.
  engine::Vec2 screen{720.0f, 1280.0f};
};
class TutorialHandsTest : public testing::TestWithParam<HandCase> {};

// The level's lessons show their own hand, animated, over the spot the lesson is about.
TEST_P(TutorialHandsTest, TheLessonsHandMovesOverItsSpot) {
  const HandCase& c = GetParam();
  engine::TestWorld tw(engine::WorldConfig{MC_TEST_ASSETS_DIR, 1});
  tw->Input().screenSize = c.screen;
  tw->Settings().SetInt("FirstLevelComplited", c.firstLevel);
  tw->Settings().SetInt("PreMergeTutorComplited", c.preMerge);
  // Two tier 0 units on the first cells give the merge lesson a pair to show.
  tw->Settings().SetInt("Tier 0", 0);
  tw->Settings().SetInt("Tier 1", 0);
  ASSERT_TRUE(tw.LoadScene(c.scene));
  tw.Frames(2);
  TutorAnimation* tutor = TutorAnimation::Instance();
  engine::GameObject* overlay = nullptr;
  for (engine::GameObject* go :
       {tutor->moveTutorGO.Get(), tutor->preMergeTutorGO.Get(), tutor->mergeTutorGO.Get()}) {
    ASSERT_NE(go, nullptr);
    // Exactly the overlay named by the case may be active, so a second lesson showing at the same
    // time fails here.
    EXPECT_EQ(go->ActiveSelf(), c.overlay == go->Name()) << go->Name();
    if (c.overlay == go->Name()) overlay = go;
  }
  ASSERT_NE(overlay, nullptr);
  engine::GameObject* hand = &overlay->GetTransform().Find("Point/Hand")->GetGameObject();
  engine::GameObject* point = &overlay->GetTransform().Find("Point")->GetGameObject();
  // The position is taken before the wait, and the hand has to be more than 10 pixels away from it
  // 0.4 seconds later.
  const engine::Vec2 before = ScreenOf(hand);
  tw.Seconds(0.4f);
  EXPECT_GT(glm::distance(before, ScreenOf(hand)), 10.0f) << "the hand is animated";

  // The spot is measured on Point, the hand's parent, because the hand itself moves with the
  // animation. The move lesson has no target to compare and ends without a check of the spot.
  const engine::Vec2 spot = ScreenOf(point);
  const engine::Vec2 screen = tw->Input().screenSize;
  if (c.overlay == "PreMergeTutor") {  // the buy button, first of the shop's row
    engine::GameObject* buy = tw->Find("ShopBuy");
    ASSERT_NE(buy, nullptr);
    const engine::Rect button = buy->GetComponent<engine::RectTransform>()->ScreenRect();
    EXPECT_TRUE(button.Contains(spot)) << spot.x << "," << spot.y << " outside the buy button";
  } else if (c.overlay == "MergeTutor") {  // the first cell, where the first unit stands
    GridCell* cell = GridManager::Instance()->GridCells[0].Get();
    const engine::Vec3 p =
        engine::Camera::Main(tw.world())->WorldToScreenPoint(cell->GetTransform().Position());
    // The allowed distance grows with the window: 57.6 pixels at a width of 720 and 102.4 at 1280.
    EXPECT_LT(glm::distance(spot, engine::Vec2(p.x, p.y)), 0.08f * screen.x)
        << spot.x << "," << spot.y << " vs " << p.x << "," << p.y;
  }
}

INSTANTIATE_TEST_SUITE_P(Lessons, TutorialHandsTest,
                         testing::Values(HandCase{0, 0, "MoveTutor", "Level 1"},
                                         HandCase{1, 0, "PreMergeTutor", "Level 2"},
                                         HandCase{1, 1, "MergeTutor", "Level 2"},
                                         // a wide window: the hands stay on the shop and the grid
                                         HandCase{1, 0, "PreMergeTutor", "Level 2", {1280, 720}},
                                         HandCase{1, 1, "MergeTutor", "Level 2", {1280, 720}}));

}  // namespace
