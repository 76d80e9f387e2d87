/*
 * Follows the coins of an effect burst across the screen, frame by frame. The parameter picks the
 * kill or the win burst, and both must behave alike. VFXManager spawns the burst into its pool,
 * CoinMove carries a world target that lies under the counter as the camera sees it, and the test
 * projects each coin back to the screen to measure its remaining distance.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/RectTransform.h"
#include "game/world/CoinMove.h"
#include "game/world/VFXManager.h"
#include "support/TestPaths.h"

namespace {

// The coins of a kill's and of the win's burst fly from the scene to the point under the gold
// counter, get closer to the counter on the screen every frame, and switch off before their burst
// ends.
class CoinFlightTest : public testing::TestWithParam<std::string> {};

TEST_P(CoinFlightTest, CoinsFlyToTheGoldCounter) {
  engine::TestWorld tw(engine::WorldConfig{MC_TEST_ASSETS_DIR, 1});
  const std::string doc = R"({"objects": [
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 8, -8], "rotation": [35, 0, 0],
     "components": [{"type": "Camera"}]},
    {"name": "Fx", "components": [{"type": "VFXManager", "deathEnemyEffect": "Fx DeathEnemy", "winEffect": "Fx Win"}]},
    {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
      {"name": "Counter", "tag": "CoinUI", "components": [{"type": "RectTransform", "anchorMin": [1, 1],
       "anchorMax": [1, 1], "anchoredPosition": [-120, -60], "sizeDelta": [10, 10]}]}]}]})";
  std::vector<engine::DataError> errors;
  ASSERT_NE(tw.LoadSceneJson(engine::Json::parse(doc), "Level", engine::LoadSceneMode::Single, &errors),
            nullptr);
  // Loading can succeed and still report data errors, so these are turned into failures of their
  // own.
  for (const auto& e : errors) ADD_FAILURE() << e.ToString();
  tw.Frames(1);
  if (GetParam() == "kill")
    VFXManager::OnDeathEnemy({1, 0, 12});
  else
    VFXManager::OnWin({0, 0, 14});
  // A Ref reads as null once the object is destroyed, which lets the test tell a finished burst
  // from a living one.
  engine::Ref<engine::GameObject> burst = &tw->Find("VFXPool")->GetTransform().GetChild(0)->GetGameObject();
  const std::vector<CoinMove*> coins = burst->GetComponentsInChildren<CoinMove>();
  ASSERT_GE(coins.size(), 3u);

  const engine::Camera* cam = engine::Camera::Main(tw.world());
  const engine::Vec2 counter =
      tw->Find("Canvas/Counter")->GetComponent<engine::RectTransform>()->ScreenPosition();
  // Measures in screen pixels and leaves depth out, as the coins also move towards or away from
  // the camera.
  auto screenGap = [&](const CoinMove* coin) {
    const engine::Vec3 p = cam->WorldToScreenPoint(coin->GetTransform().Position());
    return glm::distance(engine::Vec2(p.x, p.y), counter);
  };
  std::vector<float> gap;
  for (const CoinMove* coin : coins) {
    const engine::Vec3 aim = cam->WorldToScreenPoint(coin->_targetPosition);
    EXPECT_NEAR(aim.x, counter.x, 1.0f);
    EXPECT_NEAR(aim.y, counter.y, 1.0f);
    // A screen point alone fixes just a ray; the depth settles where on it the target lies.
    EXPECT_NEAR(aim.z, CoinMove::kCounterDepth, 0.01f);
    gap.push_back(screenGap(coin));
  }
  // Inactive coins are not counted, so this falls to zero as they switch off, and also when the
  // burst itself is gone.
  auto flying = [&] { return burst ? burst->GetComponentsInChildren<CoinMove>().size() : 0u; };
  // The limit of 50 frames, about 0.83 s, ends the loop if a coin never arrives.
  for (int frame = 0; frame < 50 && flying() > 0; ++frame) {
    tw.Frames(1);
    for (size_t i = 0; i < coins.size(); ++i) {
      // A coin that has arrived no longer moves, so its distance says nothing.
      if (!coins[i]->GetGameObject().ActiveSelf()) continue;
      const float now = screenGap(coins[i]);
      // Half a pixel of slack covers rounding. The gap is renewed each frame, so a coin is held to
      // its last position and not to its start.
      EXPECT_LT(now, gap[i] + 0.5f) << "coin " << i << " frame " << frame;
      gap[i] = now;
    }
  }
  ASSERT_TRUE(burst) << "the burst outlives its coins";
  EXPECT_EQ(flying(), 0u) << "every coin reached the counter";
  tw.Seconds(2.0f);
  EXPECT_EQ(tw->Find("VFXPool")->GetTransform().ChildCount(), 0) << "the burst ends with its coins";
}

INSTANTIATE_TEST_SUITE_P(Bursts, CoinFlightTest, testing::Values("kill", "win"));

}  // namespace
