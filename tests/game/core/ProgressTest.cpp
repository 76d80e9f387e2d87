/*
 * Checks how progress travels between the static accessors of TempSaveLoad, the cache in its scene
 * instance and the stored settings. A getter reads the store once and then serves the cache, while
 * a setter updates both. The fixture loads a scene with one such instance before each test, and
 * loading it again gives an empty cache over the same store. The last test uses a store backed by
 * a file to see values outlast their world.
 */
#include <gtest/gtest.h>

#include "engine/platform/StoredSettings.h"
#include "engine/testing/TestWorld.h"
#include "game/core/TempSaveLoad.h"
#include "support/TempDir.h"

using engine::Json;

namespace {

const char* const kScene = R"({"objects": [{"name": "save", "components": [{"type": "TempSaveLoad"}]}]})";

class ProgressTest : public testing::Test {
 protected:
  void SetUp() override { tw.LoadSceneJson(Json::parse(kScene)); }
  engine::StoredSettings& store() { return tw->Settings(); }
  engine::TestWorld tw;
};

TEST_F(ProgressTest, FreshInstallValues) {
  EXPECT_EQ(TempSaveLoad::Gold(), 200);
  EXPECT_EQ(TempSaveLoad::LastComplitedLevel(), 0);
  EXPECT_EQ(TempSaveLoad::LevelUpgradeWeapon(), 0);
  EXPECT_EQ(TempSaveLoad::LevelUpgradeGold(), 0);
  EXPECT_EQ(TempSaveLoad::BuyCount(), 0);
  EXPECT_EQ(TempSaveLoad::LastTier(), 0);
  EXPECT_EQ(TempSaveLoad::LevelLoop(), 1);
  EXPECT_TRUE(TempSaveLoad::SoundEnabled());
  EXPECT_TRUE(TempSaveLoad::VibrationEnabled());
  EXPECT_FALSE(TempSaveLoad::FirstLevelComplited());
  EXPECT_FALSE(TempSaveLoad::PreMergeTutorComplited());
  EXPECT_FALSE(TempSaveLoad::MergeTutorComplited());
  EXPECT_FALSE(store().HasKey("Gold")) << "reading does not write";
}

TEST_F(ProgressTest, WritesGoToTheCacheAndTheStoreUnderTheirKeys) {
  TempSaveLoad::SetGold(0);
  EXPECT_EQ(TempSaveLoad::Gold(), 0);
  // The fallback of -5 is a value the test never writes, so a missing key cannot pass for a stored
  // 0.
  EXPECT_EQ(store().GetInt("Gold", -5), 0);
  TempSaveLoad::SetLevelUpgradeWeapon(3);
  TempSaveLoad::SetSoundEnabled(false);
  TempSaveLoad::SetMergeTutorComplited(true);
  EXPECT_EQ(store().GetInt("Level_UpgradeWeapon", -5), 3);
  EXPECT_EQ(store().GetInt("SoundEnabled", -5), 0);
  EXPECT_EQ(store().GetInt("MergeTutorComplited", -5), 1);
  // the next scene's instance reads 0 from the store: 0 is a loaded value, not the default
  tw.LoadSceneJson(Json::parse(kScene), "Next");
  // Here -1 marks gold that has not been read yet. The getter on the next line then fills it from
  // the store and must give 0, not the 200 of a fresh install.
  EXPECT_EQ(TempSaveLoad::Instance()->_gold, -1);
  EXPECT_EQ(TempSaveLoad::Gold(), 0);
}

TEST_F(ProgressTest, CacheIsReadOnceAndNotLoadedMarksAreRespected) {
  // Stored before the first read, so -1 arrives as a real value. Whether this field has been
  // loaded can therefore not be told from -1, as it is for gold.
  store().SetInt("LastComplitedLevel", -1);
  EXPECT_EQ(TempSaveLoad::LastComplitedLevel(), -1);
  store().SetInt("LastComplitedLevel", 7);
  EXPECT_EQ(TempSaveLoad::LastComplitedLevel(), -1) << "-1 is a loaded value and is not read again";
  store().SetInt("Gold", 50);
  EXPECT_EQ(TempSaveLoad::Gold(), 50);
  store().SetInt("Gold", 60);
  EXPECT_EQ(TempSaveLoad::Gold(), 50) << "served from the cache";
}

TEST_F(ProgressTest, OnlyOneReadsAsTrue) {
  // Flags compare with 1, so another nonzero number such as 2 counts as off.
  store().SetInt("SoundEnabled", 2);
  EXPECT_FALSE(TempSaveLoad::SoundEnabled());
  store().SetInt("FirstLevelComplited", 1);
  EXPECT_TRUE(TempSaveLoad::FirstLevelComplited());
}

TEST_F(ProgressTest, TimerTruncatesToWholeSeconds) {
  TempSaveLoad::ResetTimer();
  EXPECT_EQ(TempSaveLoad::Timer(), 0);
  // Rounding would give 60 here; cutting off the fraction gives 59.
  tw.Seconds(59.9f, 0.1f);
  EXPECT_EQ(TempSaveLoad::Timer(), 59);
}

TEST(ProgressStoreTest, ProgressSurvivesTheProcessThroughTheProfile) {
  test_support::TempDir dir;
  const auto file = dir.path() / "settings.db";
  {
    // Declared before the world, and so destroyed after it, because the world is handed only a
    // plain pointer.
    auto settings = engine::StoredSettings::Open(file);
    engine::TestWorld tw;
    tw->SetSettings(settings.get());
    tw.LoadSceneJson(Json::parse(kScene));
    TempSaveLoad::SetGold(1234);
    TempSaveLoad::SetLastComplitedLevel(4);
    // Writes the values out before the store is closed at the end of the block.
    settings->Commit();
  }
  // Opened again with no world around it, so the numbers can only come from the file.
  auto settings = engine::StoredSettings::Open(file);
  EXPECT_EQ(settings->GetInt("Gold", 0), 1234);
  EXPECT_EQ(settings->GetInt("LastComplitedLevel", 0), 4);
}

}  // namespace
