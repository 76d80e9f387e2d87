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
#include "support/TempDir.h"
#include "support/TestPaths.h"

namespace {

using namespace engine;

constexpr int kWidth = 540;
constexpr int kHeight = 960;
const char* const kXvfb = "xvfb-run -a -s \"-screen 0 1280x1400x24\"";

int RunShell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Rgb {
  int r = 0, g = 0, b = 0;
};

Rgb PixelAt(SDL_Surface* s, int x, int yFromBottom) {
  x = std::clamp(x, 0, s->w - 1);
  const int y = std::clamp(s->h - 1 - yFromBottom, 0, s->h - 1);
  const auto* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
  return {p[0], p[1], p[2]};
}

bool Golden(const Rgb& c) {
  return c.r > 200 && c.g > 150 && c.b < 120;
}

// How many pixels of the rectangle are golden.
int GoldenPixels(SDL_Surface* s, const Rect& r) {
  int n = 0;
  for (int y = static_cast<int>(r.y); y < static_cast<int>(r.YMax()); ++y)
    for (int x = static_cast<int>(r.x); x < static_cast<int>(r.XMax()); ++x) n += Golden(PixelAt(s, x, y));
  return n;
}

TEST(HubScreenshot, TheCoinCounterShowsAndTheStarsStartEmpty) {
  if (RunShell("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  if (RunShell(std::string(kXvfb) + " true > /dev/null 2>&1") != 0) GTEST_SKIP() << "no X server here";
  test_support::TempDir dir;
  const auto shot = dir.path() / "hub.png";
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::string sanitizer = "ASAN_OPTIONS='" + std::string(asan ? asan : "") + ":detect_leaks=0' ";
  const std::string command = sanitizer + "SDL_AUDIODRIVER=dummy MERGECROWD_ASSETS='" +
                              std::string(MC_TEST_ASSETS_DIR) + "' " + kXvfb + " '" + MC_BINARY +
                              "' play --scene Hub --width " + std::to_string(kWidth) + " --height " +
                              std::to_string(kHeight) + " --profile '" + (dir.path() / "profile").string() +
                              "' --screenshot '" + shot.string() + "' --after 1.0 > /dev/null 2>&1";
  ASSERT_EQ(RunShell(command), 0) << command;
  SDL_Surface* loaded = IMG_Load(shot.c_str());
  ASSERT_NE(loaded, nullptr) << IMG_GetError();
  SDL_Surface* pic = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  ASSERT_EQ(pic->w, kWidth);

  TestWorld tw(WorldConfig{MC_TEST_ASSETS_DIR, 1});
  tw->Input().screenSize = {static_cast<float>(kWidth), static_cast<float>(kHeight)};
  ASSERT_TRUE(tw.LoadScene("Hub"));
  tw.Frames(2);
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
    EXPECT_LT(GoldenPixels(pic, r), static_cast<int>(r.width * r.height * 0.05f)) << star << " looks lit";
  }
  SDL_FreeSurface(pic);
}

}  // namespace

#endif
