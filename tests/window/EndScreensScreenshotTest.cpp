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
#include "support/Screenshot.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

namespace {

using namespace engine;
using test_support::kXvfb;
using test_support::Picture;
using test_support::Rgb;
using test_support::RunShell;

constexpr int kWidth = 720;
constexpr int kHeight = 1280;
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
  if (const std::string why = test_support::XServerMissing(); !why.empty()) GTEST_SKIP() << why;
  const Case cases[] = {
      {"Level 1", "default", "20", "WinScreen", "Triple", Orange},
      {"Level 3", "straight", "10", "LoseScreen", "TryAgain", Green},
  };
  const std::string env = test_support::PlayedBinaryEnvironment() + "MERGECROWD_ASSETS='" +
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
    const Picture pic(shot);
    ASSERT_TRUE(pic.Loaded()) << IMG_GetError();
    ASSERT_EQ(pic.Width(), kWidth);
    // the button's face between its caption and its edges: a strip near its bottom, across its middle
    int matching = 0, total = 0;
    for (float x = r.x + r.width * 0.3f; x < r.x + r.width * 0.7f; x += 3.0f) {
      ++total;
      if (c.colour(pic.At({x, r.y + r.height * 0.2f}))) ++matching;
    }
    // and nothing of it where the screen's dim backdrop lies, far below the window
    const Rgb below = pic.At({kWidth * 0.5f, 60.0f});
    EXPECT_GT(matching, total * 2 / 3)
        << matching << " of " << total << " pixels in " << c.screen << "/" << c.button;
    EXPECT_FALSE(c.colour(below));
  }
}

}  // namespace

#endif
