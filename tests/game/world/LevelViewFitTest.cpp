/*
 * Loads a level at several window sizes and projects the position of its active grid cells through
 * the main camera, which must land inside the window and above the top edge of the shop's buy
 * button. Progress flags and window size are set before the scene loads, and a few frames run
 * before anything is measured.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/platform/StoredSettings.h"
#include "engine/render/Camera.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/RectTransform.h"
#include "game/grid/GridManager.h"
#include "game/ui/UIManager.h"
#include "support/TestPaths.h"

namespace {

// On every window shape the grid's cells are on screen and above the shop's buttons.
class LevelViewFitTest : public ::testing::TestWithParam<engine::Vec2> {};

TEST_P(LevelViewFitTest, EveryGridCellIsInViewAboveTheShop) {
  engine::TestWorld tw{engine::WorldConfig{MC_TEST_ASSETS_DIR, 1}};
  tw->Settings().SetInt("FirstLevelComplited", 1);
  tw->Settings().SetInt("PreMergeTutorComplited", 1);
  tw->Settings().SetInt("MergeTutorComplited", 1);
  tw->Settings().SetInt("IsShowTerms", 1);
  const engine::Vec2 screen = GetParam();
  tw->Input().screenSize = screen;
  ASSERT_TRUE(tw.LoadScene("Level 2"));
  tw.Frames(3);
  engine::Camera* camera = engine::Camera::Main(tw.world());
  ASSERT_NE(camera, nullptr);
  ASSERT_TRUE(GridManager::IsInitiated());
  engine::GameObject* buy = tw->Find("Level/Screens/GridScreen/ShopBuy");
  ASSERT_NE(buy, nullptr);
  const float shopTop = buy->GetComponent<engine::RectTransform>()->ScreenRect().Max().y;
  int cells = 0;
  // Null and inactive cells are skipped without failing, so the count checked after the loop is
  // what stops an empty grid from passing.
  for (const auto& cell : GridManager::Instance()->GridCells) {
    if (!cell || !cell->GetGameObject().ActiveInHierarchy()) continue;
    ++cells;
    const engine::Vec3 p = camera->WorldToScreenPoint(cell->GetTransform().Position());
    // A point behind a perspective camera can still project to x and y inside the window, so the
    // depth is checked too.
    EXPECT_GT(p.z, 0.0f);
    EXPECT_GE(p.x, 0.0f) << cell->GetGameObject().Name();
    EXPECT_LE(p.x, screen.x) << cell->GetGameObject().Name();
    EXPECT_GT(p.y, shopTop) << cell->GetGameObject().Name() << " is under the shop";
    EXPECT_LE(p.y, screen.y) << cell->GetGameObject().Name();
  }
  EXPECT_GE(cells, GridManager::COUNT);
}

INSTANTIATE_TEST_SUITE_P(Shapes, LevelViewFitTest,
                         ::testing::Values(engine::Vec2{720, 1280}, engine::Vec2{500, 500},
                                           engine::Vec2{1280, 720}, engine::Vec2{900, 1950}),
                         [](const ::testing::TestParamInfo<engine::Vec2>& info) {
                           // Test names may not contain a dot, so the casts matter: std::to_string
                           // on the float 720 would give "720.000000", while the int gives
                           // "720x1280".
                           return std::to_string(static_cast<int>(info.param.x)) + "x" +
                                  std::to_string(static_cast<int>(info.param.y));
                         });

}  // namespace
