/*
 * Checks how the save component reads, holds and writes the game's progress, kept as one JSON text
 * under the settings key "Data". A test changes a value through SLS::Data(), lets time pass where
 * needed, and then compares WriteCount with the stored text. A first change is written at once and
 * opens a window of saveDelay seconds; later changes wait for its end, an explicit save or
 * deactivation. Tests that start from stored data write it before loading the scene, since the
 * component reads it then.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/platform/SettingsCommitSystem.h"
#include "engine/platform/StoredSettings.h"
#include "engine/testing/TestWorld.h"
#include "game/persistence/SaveLoadSystem.h"
#include "support/TempDir.h"

using engine::Json;

namespace {

// The adjacent literals join into one text. It is compared as a string, so member order and the
// absence of spaces matter as much as the values.
constexpr const char* kDefaults =
    R"({"Game":{"Level":{"Value":0},"Coins":{"Value":0},"TutorialShown":{"Value":false}},)"
    R"("Settings":{"SoundEnabled":{"Value":true},"VibrationEnabled":{"Value":true}},)"
    R"("TutorialData":{"Passed":{"Value":[]}}})";

class SaveLoadSystemTest : public testing::Test {
 protected:
  // Loads a scene with just the save component. The ASSERT leaves this method but not the calling
  // test, so a null sls would still be used there.
  void Load(float saveDelay = 1.0f) {
    tw.LoadSceneJson(Json::parse(R"({"objects": [{"name": "save", "components": [{"type": "SaveLoadSystem",
        "saveDelay": )" + std::to_string(saveDelay) +
                                 "}]}]}"));
    sls = SaveLoadSystem::Instance();
    ASSERT_NE(sls, nullptr);
  }
  std::string Stored() { return tw->Settings().GetString("Data"); }
  engine::TestWorld tw;
  SaveLoadSystem* sls = nullptr;
};

TEST_F(SaveLoadSystemTest, DocumentIsCompactWithEveryLeafAsValue) {
  Load();
  EXPECT_EQ(SLS::Data()->ToJson(), kDefaults);
  // A change through MutableValue writes nothing by itself and opens no window, or the level below
  // would still be waiting. The SetValue that follows writes the whole document and takes the list
  // along.
  SLS::Data()->TutorialData.Passed.MutableValue().push_back(0);
  SLS::Data()->Game.Level.SetValue(3);
  // The expected prefix is exactly 28 characters long, up to the brace that closes Level.
  EXPECT_EQ(Stored().substr(0, 28), R"({"Game":{"Level":{"Value":3})");
  EXPECT_NE(Stored().find(R"("Passed":{"Value":[0]})"), std::string::npos);
}

TEST_F(SaveLoadSystemTest, EqualValueNeitherSavesNorRaises) {
  Load();
  int events = 0;
  auto sub = SLS::Data()->Game.Level.OnValueChanged.Subscribe([&](int) { ++events; });
  // 0 is already the default level, so this is an assignment without a change: no event, no write
  // and no "Data" key.
  SLS::Data()->Game.Level.SetValue(0);
  EXPECT_EQ(events, 0);
  EXPECT_EQ(sls->WriteCount(), 0);
  EXPECT_FALSE(tw->Settings().HasKey("Data"));
  SLS::Data()->Game.Level.SetValue(2);
  EXPECT_EQ(events, 1);
  EXPECT_EQ(sls->WriteCount(), 1);
}

// With a window of 1 s: the write at 0 s opens it, the changes to 2 up to 6 at 0.2 s wait, nothing
// has happened at 0.9 s, and by 1.1 s one write has stored 6. The values between are not written.
TEST_F(SaveLoadSystemTest, ChangesInsideTheWindowAreWrittenOnceAtItsEnd) {
  Load(1.0f);
  auto& level = SLS::Data()->Game.Level;
  level.SetValue(1);  // quiet spell: written at once
  EXPECT_EQ(sls->WriteCount(), 1);
  tw.Seconds(0.2f);
  for (int v = 2; v <= 6; ++v) level.SetValue(v);  // five changes inside the window
  EXPECT_EQ(sls->WriteCount(), 1);
  EXPECT_NE(Stored().find(R"("Level":{"Value":1})"), std::string::npos);
  tw.Seconds(0.7f);
  EXPECT_EQ(sls->WriteCount(), 1);
  tw.Seconds(0.2f);  // about 1 s after the first write
  EXPECT_EQ(sls->WriteCount(), 2);
  EXPECT_NE(Stored().find(R"("Level":{"Value":6})"), std::string::npos);
  // that write opened another window
  level.SetValue(7);
  EXPECT_EQ(sls->WriteCount(), 2);
  tw.Seconds(1.1f);
  EXPECT_EQ(sls->WriteCount(), 3);
  tw.Seconds(1.1f);  // nothing waits: the window closes without a write
  EXPECT_EQ(sls->WriteCount(), 3);
}

// A saveDelay of 0 opens no window, so the write count follows the number of changes.
TEST_F(SaveLoadSystemTest, WithoutDelayEveryChangeIsWrittenAtOnce) {
  Load(0.0f);
  for (int v = 1; v <= 3; ++v) {
    SLS::Data()->Game.Coins.SetValue(v);
    EXPECT_EQ(sls->WriteCount(), v);
    tw.Frames(1);
  }
}

TEST_F(SaveLoadSystemTest, ImmediateSaveBypassesTheWindow) {
  Load(1.0f);
  SLS::Data()->Game.Level.SetValue(1);
  SLS::Data()->TutorialData.Passed.MutableValue().push_back(4);
  // No time passes after the first write, so the window is still open. The second write therefore
  // comes from this call, and it includes the list change that had not been saved.
  SLS::Save();
  EXPECT_EQ(sls->WriteCount(), 2);
  EXPECT_NE(Stored().find("[4]"), std::string::npos);
}

TEST_F(SaveLoadSystemTest, ReadsWhatIsThereAndKeepsDefaultsForTheRest) {
  struct Case {
    const char* stored;
    int level;
    bool sound;
    size_t passed;
  } cases[] = {
      {"", 0, true, 0},
      {R"({"Game":{"Level":{"Value":5}}})", 5, true, 0},  // no "Settings": both switches on
      {R"({"Game":{"Level":{"Value":2},"Extra":1},"Other":{"x":[1]},"TutorialData":{"Passed":{"Value":[1,2]}}})",
       2, true, 2},
      {R"({"Settings":{"SoundEnabled":{"Value":false}}})", 0, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    // A fresh world per case keeps stored data and write counts from carrying over to the next
    // one.
    engine::TestWorld w;
    w->Settings().SetString("Data", c.stored);
    w.LoadSceneJson(
        Json::parse(R"({"objects": [{"name": "s", "components": [{"type": "SaveLoadSystem"}]}]})"));
    ASSERT_NE(SLS::Data(), nullptr);
    EXPECT_EQ(SLS::Data()->Game.Level.Value(), c.level);
    EXPECT_EQ(SLS::Data()->Settings.SoundEnabled.Value(), c.sound);
    EXPECT_TRUE(SLS::Data()->Settings.VibrationEnabled.Value());
    EXPECT_EQ(SLS::Data()->TutorialData.Passed.Value().size(), c.passed);
    EXPECT_FALSE(w->Settings().HasKey("Data.bad"));
    // Loading does not write, even when the stored text lacks members or has unknown ones.
    EXPECT_EQ(SaveLoadSystem::Instance()->WriteCount(), 0);
    // an unknown member is gone after the next write
    SLS::Data()->Game.Coins.SetValue(9);
    EXPECT_EQ(w->Settings().GetString("Data").find("Extra"), std::string::npos);
  }
}

TEST_F(SaveLoadSystemTest, DamagedValueIsKeptAsideAndDefaultsAreUsed) {
  // One entry per kind of damage: broken syntax, a wrong root, text for a number, a number beyond
  // the int range, a number for a bool, one wrong list element and a number for an object. A
  // single bad leaf rejects the whole document, so even the valid 1 in [1,"x"] is dropped.
  const char* bad[] = {
      "{not json",
      R"([1,2])",
      R"({"Game":{"Level":{"Value":"three"}}})",
      R"({"Game":{"Level":{"Value":99999999999}}})",
      R"({"Settings":{"SoundEnabled":{"Value":1}}})",
      R"({"TutorialData":{"Passed":{"Value":[1,"x"]}}})",
      R"({"Game":5})",
  };
  for (const char* stored : bad) {
    SCOPED_TRACE(stored);
    engine::TestWorld w;
    w->Settings().SetString("Data", stored);
    // Created before the scene loads, because the message is logged during loading.
    engine::LogCapture log;
    w.LoadSceneJson(
        Json::parse(R"({"objects": [{"name": "s", "components": [{"type": "SaveLoadSystem"}]}]})"));
    ASSERT_NE(SLS::Data(), nullptr);
    EXPECT_EQ(SLS::Data()->ToJson(), kDefaults);
    EXPECT_EQ(w->Settings().GetString("Data.bad"), stored);
    EXPECT_EQ(w->Settings().GetString("Data"), stored);  // untouched until the next change
    EXPECT_EQ(log.Count("cannot be read"), 1);
  }
}

TEST_F(SaveLoadSystemTest, ValueOfAnotherTypeIsKeptAside) {
  // The key exists but holds an int. It is kept aside as its text, "42".
  tw->Settings().SetInt("Data", 42);
  Load();
  EXPECT_EQ(tw->Settings().GetString("Data.bad"), "42");
  EXPECT_EQ(SLS::Data()->ToJson(), kDefaults);
}

// A change that waits for its window reaches the file when the world ends, and a write lands in the
// commit of the frame that made it.
TEST_F(SaveLoadSystemTest, NothingIsLostAtTheEndOrBetweenFrames) {
  test_support::TempDir dir;
  const auto file = dir.path() / "settings.db";
  {
    // The store is declared before the world and so is destroyed after it. That order lets the
    // ending world hand over its waiting change before the store makes its last commit.
    auto store = engine::StoredSettings::Open(file);
    ASSERT_NE(store, nullptr);
    engine::TestWorld w;
    w->SetSettings(store.get());
    w->AddSystem<engine::SettingsCommitSystem>(*store);
    w.LoadSceneJson(
        Json::parse(R"({"objects": [{"name": "s", "components": [{"type": "SaveLoadSystem"}]}]})"));
    SLS::Data()->Game.Level.SetValue(1);
    w.Frames(1);
    EXPECT_FALSE(store->HasPendingChanges());  // committed at the end of the frame
    {
      // A second handle on the same file sees what has been committed, not what the first store
      // still holds in memory.
      auto other = engine::StoredSettings::Open(file);  // what a killed process leaves behind
      EXPECT_NE(other->GetString("Data").find(R"("Level":{"Value":1})"), std::string::npos);
    }
    SLS::Data()->Game.Level.SetValue(2);  // inside the window: waits
    w.Frames(1);
    EXPECT_EQ(SaveLoadSystem::Instance()->WriteCount(), 1);
  }  // the world ends before its window does; the store commits what is left
  auto reopened = engine::StoredSettings::Open(file);
  EXPECT_NE(reopened->GetString("Data").find(R"("Level":{"Value":2})"), std::string::npos);
}

// Level 1 is written at once and 2 waits in the window; deactivating writes it, which makes two.
// The delay must also return to 0, since an inactive object would not count it down and 3 would
// keep waiting.
TEST_F(SaveLoadSystemTest, DeactivatingFlushesAndClosesTheWindow) {
  Load(1.0f);
  SLS::Data()->Game.Level.SetValue(1);
  SLS::Data()->Game.Level.SetValue(2);
  sls->GetGameObject().SetActive(false);
  EXPECT_EQ(sls->WriteCount(), 2);
  EXPECT_EQ(sls->delay, 0.0f);
  SLS::Data()->Game.Level.SetValue(3);  // no window stuck open: written at once
  EXPECT_EQ(sls->WriteCount(), 3);
}

}  // namespace
