// Runs `mergecrowd play` on a returning player's grid in a virtual X server and checks that the grid
// screen is drawn where its layout puts it: the shop's three buttons, the start button and the coin of
// the gold counter, at the window's size; and that the unit-offer screen shows the tier's 3D unit.

#if defined(MC_HAS_WINDOW)

#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>

#include "engine/platform/Profile.h"
#include "engine/platform/StoredSettings.h"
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

// The screenshot, addressed by screen pixels with the origin at the lower-left corner.
Rgb PixelAt(SDL_Surface* s, Vec2 screen) {
  const int x = std::clamp(static_cast<int>(std::floor(screen.x)), 0, s->w - 1);
  const int y = std::clamp(s->h - 1 - static_cast<int>(std::floor(screen.y)), 0, s->h - 1);
  const auto* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
  return {p[0], p[1], p[2]};
}

bool XvfbMissing(std::string& why) {
  if (RunShell("command -v xvfb-run > /dev/null 2>&1") != 0) return why = "xvfb-run is not installed", true;
  if (RunShell(std::string(kXvfb) + " true > /dev/null 2>&1") != 0) return why = "no X server here", true;
  return false;
}

// A returning player's profile with the given stored ints.
void WriteProfile(const std::filesystem::path& profile,
                  std::initializer_list<std::pair<const char*, int>> values) {
  auto store = StoredSettings::Open(SettingsFile(profile));
  ASSERT_NE(store, nullptr);
  for (const auto& [key, value] : values) store->SetInt(key, value);
  ASSERT_TRUE(store->Commit());
}

// Plays the start-up scene on the profile and returns the screenshot taken after `after` seconds.
SDL_Surface* PlayAndShoot(const std::filesystem::path& profile, const std::filesystem::path& shot,
                          const char* after) {
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::string sanitizer = "ASAN_OPTIONS='" + std::string(asan ? asan : "") + ":detect_leaks=0' ";
  const std::string command = sanitizer + "SDL_AUDIODRIVER=dummy MERGECROWD_ASSETS='" +
                              std::string(MC_TEST_ASSETS_DIR) + "' " + kXvfb + " '" + MC_BINARY +
                              "' play --width " + std::to_string(kWidth) + " --height " +
                              std::to_string(kHeight) + " --profile '" + profile.string() +
                              "' --screenshot '" + shot.string() + "' --after " + after + " > /dev/null 2>&1";
  if (RunShell(command) != 0) {
    ADD_FAILURE() << command;
    return nullptr;
  }
  SDL_Surface* loaded = IMG_Load(shot.c_str());
  if (!loaded) {
    ADD_FAILURE() << IMG_GetError();
    return nullptr;
  }
  SDL_Surface* pic = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  return pic;
}

TEST(GameScreensScreenshot, TheUnitOfferScreenShowsTheTiersUnitInItsSlot) {
  std::string why;
  if (XvfbMissing(why)) GTEST_SKIP() << why;
  test_support::TempDir dir;
  const auto profile = dir.path() / "profile";
  // the third level opens the unit offer on the grid screen a moment after the start
  WriteProfile(profile, {{"FirstLevelComplited", 1}, {"LastComplitedLevel", 2}, {"IsShowTerms", 1}});
  SDL_Surface* pic = PlayAndShoot(profile, dir.path() / "offer.png", "2.5");
  ASSERT_NE(pic, nullptr);
  ASSERT_EQ(pic->w, kWidth);

  TestWorld tw(WorldConfig{MC_TEST_ASSETS_DIR, 1});
  tw->Input().screenSize = {static_cast<float>(kWidth), static_cast<float>(kHeight)};
  for (const auto& [key, value] :
       {std::pair<const char*, int>{"FirstLevelComplited", 1}, {"LastComplitedLevel", 2}, {"IsShowTerms", 1}})
    tw->Settings().SetInt(key, value);
  ASSERT_TRUE(tw.LoadScene("Level 3"));
  tw.Frames(120);  // the offer opens
  GameObject* stage = tw->Find("Level/Screens/UnitOfferScreen/Window/Content/Stage");
  ASSERT_NE(stage, nullptr);
  const Rect r = stage->GetComponent<RectTransform>()->ScreenRect();
  // the slot's backdrop is a flat pale disc: inside its middle, the unit is whatever differs from it
  int differing = 0, total = 0;
  for (float y = r.y + r.height * 0.3f; y < r.y + r.height * 0.7f; y += 2.0f)
    for (float x = r.x + r.width * 0.3f; x < r.x + r.width * 0.7f; x += 2.0f) {
      const Rgb c = PixelAt(pic, {x, y});
      ++total;
      if (std::abs(c.r - 0xef) + std::abs(c.g - 0xe9) + std::abs(c.b - 0xff) > 90) ++differing;
    }
  SDL_FreeSurface(pic);
  EXPECT_GT(differing, total / 5) << differing << " of " << total << " pixels differ from the backdrop";
}

TEST(GameScreensScreenshot, TheGridScreenShowsTheShopWhereItsLayoutPutsIt) {
  if (RunShell("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  if (RunShell(std::string(kXvfb) + " true > /dev/null 2>&1") != 0) GTEST_SKIP() << "no X server here";
  test_support::TempDir dir;
  const auto profile = dir.path() / "profile";
  {
    auto store = StoredSettings::Open(SettingsFile(profile));
    ASSERT_NE(store, nullptr);
    for (const auto& [key, value] : {std::pair<const char*, int>{"FirstLevelComplited", 1},
                                     {"LastComplitedLevel", 1},
                                     {"IsShowTerms", 1},
                                     {"Gold", 450}})
      store->SetInt(key, value);
    ASSERT_TRUE(store->Commit());
  }
  const auto shot = dir.path() / "grid.png";
  // the window's system libraries (display, bus, GL driver) keep small allocations to the end, from
  // libraries unloaded before the leak check runs: that check stays off for the played binary
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::string sanitizer = "ASAN_OPTIONS='" + std::string(asan ? asan : "") + ":detect_leaks=0' ";
  const std::string command = sanitizer + "SDL_AUDIODRIVER=dummy MERGECROWD_ASSETS='" +
                              std::string(MC_TEST_ASSETS_DIR) + "' " + kXvfb + " '" + MC_BINARY +
                              "' play --width " + std::to_string(kWidth) + " --height " +
                              std::to_string(kHeight) + " --profile '" + profile.string() +
                              "' --screenshot '" + shot.string() + "' --after 1.5 > /dev/null 2>&1";
  ASSERT_EQ(RunShell(command), 0) << command;
  SDL_Surface* loaded = IMG_Load(shot.c_str());
  ASSERT_NE(loaded, nullptr) << IMG_GetError();
  SDL_Surface* pic = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  ASSERT_EQ(pic->w, kWidth);

  // the same level headless, at the window's size, tells where the layout puts things
  TestWorld tw(WorldConfig{MC_TEST_ASSETS_DIR, 1});
  tw->Input().screenSize = {static_cast<float>(kWidth), static_cast<float>(kHeight)};
  tw->Settings().SetInt("FirstLevelComplited", 1);
  ASSERT_TRUE(tw.LoadScene("Level 2"));
  tw.Frames(2);
  struct Case {
    const char* path;
    float share;  // how far up the rectangle the sample is taken, to miss icons and labels
    bool (*looks)(const Rgb&);
  } cases[] = {
      {"Level/Screens/GridScreen/ShopBuy", 0.52f, [](const Rgb& c) { return c.b > c.r + 60 && c.b > 150; }},
      {"Level/Screens/GridScreen/ShopWeapon", 0.52f, [](const Rgb& c) { return c.r > 200 && c.b < 90; }},
      {"Level/Screens/GridScreen/ShopGold", 0.52f,
       [](const Rgb& c) { return c.g > c.r + 60 && c.g > c.b + 60; }},
      {"Level/Screens/GridScreen/StartButton", 0.15f,
       [](const Rgb& c) { return c.g > c.r + 60 && c.g > c.b + 60; }},
      {"Level/Screens/TopBar/GoldCounter/Coin", 0.5f,
       [](const Rgb& c) { return c.r > 200 && c.g > 150 && c.b < 120; }},
  };
  for (const Case& c : cases) {
    GameObject* go = tw->Find(c.path);
    ASSERT_NE(go, nullptr) << c.path;
    const Rect r = go->GetComponent<RectTransform>()->ScreenRect();
    EXPECT_GT(r.y, -1.0f) << c.path << " is on screen";
    const Vec2 at(r.x + r.width * 0.2f, r.y + r.height * c.share);
    const Rgb px = PixelAt(pic, at);
    EXPECT_TRUE(c.looks(px)) << c.path << " at (" << at.x << ", " << at.y << "): (" << px.r << ", " << px.g
                             << ", " << px.b << ")";
  }
  SDL_FreeSurface(pic);
}

}  // namespace

#endif
