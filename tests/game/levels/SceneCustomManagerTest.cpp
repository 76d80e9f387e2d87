#include "game/levels/SceneCustomManager.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/platform/StoredSettings.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/Text.h"
#include "game/core/TempSaveLoad.h"
#include "game/flow/GameController.h"
#include "game/levels/LevelProgressData.h"
#include "game/monetization/AnalyticsHelper.h"
#include "support/TestPaths.h"

namespace {

std::vector<std::string> TenLevels() {
  std::vector<std::string> names;
  for (int i = 1; i <= 10; ++i) names.push_back("Level " + std::to_string(i));
  return names;
}

TEST(SceneCustomManagerTest, LevelNumbersPastTheListRepeatItInOrder) {
  struct Case {
    int level, count, index;
  };
  for (const Case& c : {Case{1, 10, 0}, Case{10, 10, 9}, Case{11, 10, 0}, Case{23, 20, 2}, Case{25, 5, 4},
                        Case{26, 5, 0}, Case{7, 1, 0}})
    EXPECT_EQ(SceneCustomManager::SceneIndexOf(c.level, c.count), c.index) << c.level << " of " << c.count;
}

TEST(SceneCustomManagerTest, LevelNameKeepsTheDigitsOfTheSceneName) {
  EXPECT_EQ(SceneCustomManager::LevelNameDigits("Level 12"), "12");
  EXPECT_EQ(SceneCustomManager::LevelNameDigits("Boss2Castle3"), "23");
  EXPECT_EQ(SceneCustomManager::LevelNameDigits("Hub"), "");
}

TEST(SceneCustomManagerTest, StartRecordValues) {
  struct Case {
    int lastComplited;
    int number, loop;
    const char* name;
    const char* type;
  };
  // the caller passes LastComplitedLevel; the loop is read when the record is sent
  for (const Case& c : {Case{10, 1, 2, "level_1", "normal"}, Case{9, 10, 1, "level_10", "normal"},
                        Case{2, 3, 1, "level_3", "boss"}, Case{0, 1, 1, "level_1", "normal"}}) {
    const LevelStartRecord r =
        SceneCustomManager::MakeStartRecord(TenLevels(), c.lastComplited, 7, c.lastComplited);
    EXPECT_EQ(r.level_number, c.number) << c.lastComplited;
    EXPECT_EQ(r.level_loop, c.loop) << c.lastComplited;
    EXPECT_EQ(r.level_name, c.name);
    EXPECT_EQ(r.level_type, c.type);
    EXPECT_EQ(r.level_count, 7);
    EXPECT_FALSE(r.level_random);
    EXPECT_EQ(r.game_mode, "default");
    EXPECT_EQ(r.level_diff, "normal");
  }
}

TEST(SceneCustomManagerTest, FinishRecordValues) {
  // a loss on level 10 of ten: boss by the fifth-level rule
  LevelFinishRecord lose = SceneCustomManager::MakeFinishRecord(TenLevels(), "lose", true, 4, 9, 37, 21);
  EXPECT_EQ(lose.level_number, 10);
  EXPECT_EQ(lose.level_loop, 1);
  EXPECT_EQ(lose.level_type, "boss");
  EXPECT_EQ(lose.progress, 37);
  EXPECT_EQ(lose.time, 21);
  EXPECT_EQ(lose.level_count, 4);
  // the first win of a new install: the level number was raised before the call
  for (int n : {1, 5, 10}) {
    std::vector<std::string> names = TenLevels();
    names.resize(static_cast<size_t>(n));
    LevelFinishRecord win = SceneCustomManager::MakeFinishRecord(names, "win", false, 1, 1, 12, 30);
    EXPECT_EQ(win.level_number, 1);
    EXPECT_EQ(win.level_loop, 1);
    EXPECT_EQ(win.progress, 100) << "a win always reports the whole run";
    EXPECT_EQ(win.continue_, 0);
  }
}

TEST(SceneCustomManagerTest, ProgressOfTheCameraTowardsTheCastle) {
  EXPECT_EQ(LevelProgressData::ProgressOf(-20.0f, 50.0f), 0);
  EXPECT_EQ(LevelProgressData::ProgressOf(-40.0f, 50.0f), 0);
  EXPECT_EQ(LevelProgressData::ProgressOf(60.0f, 50.0f), 99) << "a lost run never reports 100";
  EXPECT_EQ(LevelProgressData::ProgressOf(2.5f, 50.0f), 50);
  EXPECT_EQ(LevelProgressData::ProgressOf(-20.0f, 5.0f), 0) << "no division by zero";
}

// A level opened on its own numbers itself by its place in the list; the next level moves one on.
TEST(SceneCustomManagerTest, ALevelOpenedOnItsOwnMovesOnByItsPlace) {
  engine::TestWorld tw(engine::WorldConfig{MC_TEST_ASSETS_DIR, 1});
  tw->Settings().SetInt("FirstLevelComplited", 1);
  ASSERT_TRUE(tw.LoadScene("Level 2"));
  tw.Frames(2);
  EXPECT_FALSE(SceneCustomManager::IsInitiatedByLastLevelLoader());
  EXPECT_EQ(SceneCustomManager::GetNumberOfCurrentLevelOnStart(), 2);
  GameController::Instance()->NextLevel();
  tw.Frames(2);
  EXPECT_EQ(tw->Scenes().ActiveScene().Name(), "Level 3");
}

// From the start-up scene the first level not yet won opens; the level number keeps growing past the
// list, and the run start sends its record half a second later, counting the play.
TEST(SceneCustomManagerTest, TheStartUpSceneOpensTheFirstLevelNotYetWon) {
  engine::TestWorld tw(engine::WorldConfig{MC_TEST_ASSETS_DIR, 1});
  tw->Settings().SetInt("FirstLevelComplited", 1);
  // thirty-two entries in the level list (the slingshot levels among them): level 34 plays the second
  // one again
  tw->Settings().SetInt("LastComplitedLevel", 33);
  tw->Settings().SetInt("IsShowTerms", 1);
  ASSERT_TRUE(tw.LoadScene("Start"));
  tw.Frames(3);
  EXPECT_EQ(tw->Scenes().ActiveScene().Name(), "Level 2");
  EXPECT_TRUE(SceneCustomManager::IsInitiatedByLastLevelLoader());
  EXPECT_EQ(SceneCustomManager::GetNumberOfCurrentLevelOnStart(), 34);
  engine::GameObject* label = tw->Find("Level/Screens/TopBar/Level");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->GetComponent<engine::Text>()->GetText(), "LEVEL 34");

  GameController::Instance()->ClickStartRun();
  EXPECT_EQ(tw->Settings().GetInt("LevelPlayCount", 0), 1);
  tw.Seconds(0.4f);
  EXPECT_TRUE(AnalyticsHelper::StartRecords().empty()) << "the record waits half a second";
  tw.Seconds(0.2f);
  ASSERT_EQ(AnalyticsHelper::StartRecords().size(), 1u);
  const LevelStartRecord& r = AnalyticsHelper::StartRecords()[0];
  EXPECT_EQ(r.level_number, 2);
  EXPECT_EQ(r.level_name, "level_2");
  EXPECT_EQ(r.level_loop, 2);
  EXPECT_EQ(r.level_count, 1);
}

// Counters stored at the end of the int range stay there: the level number, its label and the records
// neither wrap nor go back.
TEST(SceneCustomManagerTest, CountersAtTheIntLimitStayThere) {
  engine::TestWorld tw(engine::WorldConfig{MC_TEST_ASSETS_DIR, 1});
  tw->Settings().SetInt("FirstLevelComplited", 1);
  tw->Settings().SetInt("LastComplitedLevel", INT_MAX);
  tw->Settings().SetInt("LevelPlayCount", INT_MAX);
  tw->Settings().SetInt("IsShowTerms", 1);
  ASSERT_TRUE(tw.LoadScene("Start"));
  tw.Frames(3);
  EXPECT_EQ(SceneCustomManager::GetNumberOfCurrentLevelOnStart(), INT_MAX);
  engine::GameObject* label = tw->Find("Level/Screens/TopBar/Level");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->GetComponent<engine::Text>()->GetText(), "LEVEL 2147483647");
  GameController::Instance()->ClickStartRun();
  EXPECT_EQ(tw->Settings().GetInt("LevelPlayCount", 0), INT_MAX);
  tw.Seconds(0.6f);
  ASSERT_EQ(AnalyticsHelper::StartRecords().size(), 1u);
  EXPECT_GT(AnalyticsHelper::StartRecords()[0].level_loop, 0);
  const LevelFinishRecord win =
      SceneCustomManager::MakeFinishRecord(TenLevels(), "win", false, 1, INT_MIN, 0, 0);
  EXPECT_GE(win.level_number, 1);
  GameController::Instance()->NextLevel();
  tw.Frames(2);
  EXPECT_EQ(tw->Settings().GetInt("LastComplitedLevel", 0), INT_MAX);
}

}  // namespace
