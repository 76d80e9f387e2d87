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
#include "support/Screenshot.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

namespace {

using namespace engine;
using test_support::kXvfb;
using test_support::Picture;
using test_support::Rgb;
using test_support::RunShell;

constexpr int kWidth = 540;
constexpr int kHeight = 960;
// A returning player's profile with the given stored ints.
void WriteProfile(const std::filesystem::path& profile,
                  std::initializer_list<std::pair<const char*, int>> values) {
  auto store = StoredSettings::Open(SettingsFile(profile));
  ASSERT_NE(store, nullptr);
  for (const auto& [key, value] : values) store->SetInt(key, value);
  ASSERT_TRUE(store->Commit());
}

// Plays the start-up scene on the profile and saves the screenshot taken after `after` seconds.
bool PlayAndShoot(const std::filesystem::path& profile, const std::filesystem::path& shot,
                  const char* after) {
  const std::string command = test_support::PlayedBinaryEnvironment() + "MERGECROWD_ASSETS='" +
                              std::string(MC_TEST_ASSETS_DIR) + "' " + kXvfb + " '" + MC_BINARY +
                              "' play --width " + std::to_string(kWidth) + " --height " +
                              std::to_string(kHeight) + " --profile '" + profile.string() +
                              "' --screenshot '" + shot.string() + "' --after " + after + " > /dev/null 2>&1";
  const bool played = RunShell(command) == 0;
  EXPECT_TRUE(played) << command;
  return played;
}

TEST(GameScreensScreenshot, TheUnitOfferScreenShowsTheTiersUnitInItsSlot) {
  if (const std::string why = test_support::XServerMissing(); !why.empty()) GTEST_SKIP() << why;
  test_support::TempDir dir;
  const auto profile = dir.path() / "profile";
  // the third level opens the unit offer on the grid screen a moment after the start
  WriteProfile(profile, {{"FirstLevelComplited", 1}, {"LastComplitedLevel", 2}, {"IsShowTerms", 1}});
  ASSERT_TRUE(PlayAndShoot(profile, dir.path() / "offer.png", "2.5"));
  const Picture pic(dir.path() / "offer.png");
  ASSERT_TRUE(pic.Loaded()) << IMG_GetError();
  ASSERT_EQ(pic.Width(), kWidth);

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
      const Rgb c = pic.At({x, y});
      ++total;
      if (std::abs(c.r - 0xef) + std::abs(c.g - 0xe9) + std::abs(c.b - 0xff) > 90) ++differing;
    }
  EXPECT_GT(differing, total / 5) << differing << " of " << total << " pixels differ from the backdrop";
}

TEST(GameScreensScreenshot, TheGridScreenShowsTheShopWhereItsLayoutPutsIt) {
  if (const std::string why = test_support::XServerMissing(); !why.empty()) GTEST_SKIP() << why;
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
  ASSERT_TRUE(PlayAndShoot(profile, shot, "1.5"));
  const Picture pic(shot);
  ASSERT_TRUE(pic.Loaded()) << IMG_GetError();
  ASSERT_EQ(pic.Width(), kWidth);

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
    const Rgb px = pic.At(at);
    EXPECT_TRUE(c.looks(px)) << c.path << " at (" << at.x << ", " << at.y << "): (" << px.r << ", " << px.g
                             << ", " << px.b << ")";
  }
}

}  // namespace

#endif
