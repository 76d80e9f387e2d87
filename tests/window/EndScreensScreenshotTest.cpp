// Plays a recorded win and a recorded loss in a virtual X server and checks that the level's end
// screen is drawn where its layout puts it: the win screen's GET x3 button (orange) and the lose
// screen's TRY AGAIN button (green), at the window's size.

#if defined(MC_HAS_WINDOW)

#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/platform/StoredSettings.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/RectTransform.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

namespace {

using namespace engine;

constexpr int kWidth = 720;
constexpr int kHeight = 1280;
const char* const kXvfb = "xvfb-run -a -s \"-screen 0 1280x1400x24\"";

int RunShell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Rgb {
  int r = 0, g = 0, b = 0;
};

Rgb PixelAt(SDL_Surface* s, float x, float y) {  // screen pixels, origin lower-left
  const int px = std::clamp(static_cast<int>(std::floor(x)), 0, s->w - 1);
  const int py = std::clamp(s->h - 1 - static_cast<int>(std::floor(y)), 0, s->h - 1);
  const auto* p = static_cast<const uint8_t*>(s->pixels) + py * s->pitch + px * 4;
  return {p[0], p[1], p[2]};
}

// Where the button lies on a kWidth x kHeight screen once its end screen is open.
Rect ButtonRect(const char* scene, const char* screen, const char* button) {
  TestWorld tw(WorldConfig{MC_TEST_ASSETS_DIR, 1});
  tw->Input().screenSize = {static_cast<float>(kWidth), static_cast<float>(kHeight)};
  tw->Settings().SetInt("IsShowTerms", 1);
  if (!tw.LoadScene(scene)) return {};
  tw.Frames(1);
  GameObject* screens = tw->Find("Level/Screens");
  if (!screens) return {};
  // the end screens wait inactive, where a search of the world does not see them
  Transform* s = screens->GetTransform().Find(screen);
  Transform* b = screens->GetTransform().Find(std::string(screen) + "/Window/" + button);
  if (!s || !b) return {};
  s->GetGameObject().SetActive(true);
  tw.Frames(1);
  return b->GetGameObject().GetComponent<RectTransform>()->ScreenRect();
}

struct Case {
  const char* scene;
  const char* bot;
  const char* after;  // seconds: past the level's end (win 17.9 s, loss 7.9 s), the screen open
  const char* screen;
  const char* button;
  bool (*colour)(Rgb);
};

bool Orange(Rgb c) {
  return c.r > 200 && c.g > 100 && c.g < 215 && c.b < 140 && c.r - c.b > 110;
}
bool Green(Rgb c) {
  return c.g > c.r + 40 && c.g > c.b + 30 && c.g > 120;
}

TEST(EndScreensScreenshot, ARecordedWinAndARecordedLossEndOnTheirScreens) {
  if (RunShell("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  if (RunShell(std::string(kXvfb) + " true > /dev/null 2>&1") != 0) GTEST_SKIP() << "no X server here";
  const Case cases[] = {
      {"Level 1", "default", "20", "WinScreen", "Triple", Orange},
      {"Level 3", "straight", "10", "LoseScreen", "TryAgain", Green},
  };
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::string env = "ASAN_OPTIONS='" + std::string(asan ? asan : "") +
                          ":detect_leaks=0' SDL_AUDIODRIVER=dummy MERGECROWD_ASSETS='" +
                          std::string(MC_TEST_ASSETS_DIR) + "' ";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    test_support::TempDir dir;
    const auto profile = dir.path() / "profile", recording = dir.path() / "game.rec",
               shot = dir.path() / "end.png";
    // the game is played headless and recorded, then shown in the window from its recording
    const std::string sim = env + "'" + MC_BINARY + "' sim --scene '" + c.scene + "' --bot " + c.bot +
                            " --profile '" + profile.string() + "' --record '" + recording.string() +
                            "' > /dev/null 2>&1";
    ASSERT_EQ(RunShell(sim), 0) << sim;
    const std::string play = env + kXvfb + " '" + MC_BINARY + "' play --replay '" + recording.string() +
                             "' --width " + std::to_string(kWidth) + " --height " + std::to_string(kHeight) +
                             " --screenshot '" + shot.string() + "' --after " + c.after + " > /dev/null 2>&1";
    ASSERT_EQ(RunShell(play), 0) << play;
    const Rect r = ButtonRect(c.scene, c.screen, c.button);
    ASSERT_GT(r.width, 0.0f) << "no " << c.screen << "/" << c.button;
    SDL_Surface* loaded = IMG_Load(shot.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface* pic = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(pic, nullptr);
    if (pic->w != kWidth) {
      SDL_FreeSurface(pic);
      FAIL() << "the window is not " << kWidth << " pixels wide";
    }
    // the button's face between its caption and its edges: a strip near its bottom, across its middle
    int matching = 0, total = 0;
    for (float x = r.x + r.width * 0.3f; x < r.x + r.width * 0.7f; x += 3.0f) {
      ++total;
      if (c.colour(PixelAt(pic, x, r.y + r.height * 0.2f))) ++matching;
    }
    // and nothing of it where the screen's dim backdrop lies, far below the window
    const Rgb below = PixelAt(pic, kWidth * 0.5f, 60.0f);
    SDL_FreeSurface(pic);
    EXPECT_GT(matching, total * 2 / 3)
        << matching << " of " << total << " pixels in " << c.screen << "/" << c.button;
    EXPECT_FALSE(c.colour(below));
  }
}

}  // namespace

#endif
