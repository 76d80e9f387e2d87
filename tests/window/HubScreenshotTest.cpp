// Runs `mergecrowd play --scene Hub` on a fresh profile in a virtual X server and checks that the coin
// counter is drawn in its corner and that the three stars show the empty picture at 0 stars.

#if defined(MC_HAS_WINDOW)

#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/testing/TestWorld.h"
#include "engine/ui/RectTransform.h"
#include "support/Screenshot.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

namespace {

using namespace engine;
using test_support::kXvfb;
using test_support::Picture;
using test_support::Rgb;
using test_support::RunShell;

// Takes the picture and the places in it from two separate runs. The game binary draws the Hub
// scene and saves a screenshot; a headless TestWorld then loads the same scene, and the rectangles
// of its interface objects pick the pixels to count. ScreenRect values are used directly as
// picture coordinates, so both runs must share kWidth and kHeight.
constexpr int kWidth = 540;
constexpr int kHeight = 960;
// The low blue limit keeps white out: (255, 210, 60) passes, while (255, 255, 255) fails on blue.
bool Golden(const Rgb& c) {
  return c.r > 200 && c.g > 150 && c.b < 120;
}

// How many pixels of the rectangle are golden.
int GoldenPixels(const Picture& pic, const Rect& r) {
  int n = 0;
  // Edges are cut to whole pixels and the far edge is left out, so an empty rectangle counts 0.
  for (int y = static_cast<int>(r.y); y < static_cast<int>(r.YMax()); ++y)
    for (int x = static_cast<int>(r.x); x < static_cast<int>(r.XMax()); ++x) n += Golden(pic.At(Vec2(x, y)));
  return n;
}

TEST(HubScreenshot, TheCoinCounterShowsAndTheStarsStartEmpty) {
  if (const std::string why = test_support::XServerMissing(); !why.empty()) GTEST_SKIP() << why;
  test_support::TempDir dir;
  const auto shot = dir.path() / "hub.png";
  const std::string command = test_support::PlayedBinaryEnvironment() + "MERGECROWD_ASSETS='" +
                              std::string(MC_TEST_ASSETS_DIR) + "' " + kXvfb + " '" + MC_BINARY +
                              "' play --scene Hub --width " + std::to_string(kWidth) + " --height " +
                              std::to_string(kHeight) + " --profile '" + (dir.path() / "profile").string() +
                              "' --screenshot '" + shot.string() + "' --after 1.0 > /dev/null 2>&1";
  ASSERT_EQ(RunShell(command), 0) << command;
  const Picture pic(shot);
  ASSERT_TRUE(pic.Loaded()) << IMG_GetError();
  ASSERT_EQ(pic.Width(), kWidth);

  TestWorld tw(WorldConfig{MC_TEST_ASSETS_DIR, 1});
  tw->Input().screenSize = {static_cast<float>(kWidth), static_cast<float>(kHeight)};
  ASSERT_TRUE(tw.LoadScene("Hub"));
  tw.Frames(2);
  // A missing object is reported with EXPECT, since ASSERT cannot return from a lambda that yields
  // a value; the empty Rect lets the remaining checks run.
  auto rectOf = [&](const char* path) {
    GameObject* go = tw->Find(path);
    EXPECT_NE(go, nullptr) << path;
    return go ? go->GetComponent<RectTransform>()->ScreenRect() : Rect{};
  };
  const Rect coins = rectOf("HubCanvas/Coins");
  EXPECT_GE(coins.XMax(), kWidth - 40.0f) << "the counter sits in the top-right corner";
  EXPECT_GT(GoldenPixels(pic, coins), 15) << "the coin count is drawn";
  for (const char* star : {"HubCanvas/Stars/Star 0", "HubCanvas/Stars/Star 1", "HubCanvas/Stars/Star 2"}) {
    const Rect r = rectOf(star);
    // Up to a twentieth of the area may be golden: a 100 x 80 star must stay below 400 pixels.
    EXPECT_LT(GoldenPixels(pic, r), static_cast<int>(r.width * r.height * 0.05f)) << star << " looks lit";
  }
}

}  // namespace

#endif
