/*
 * Checks that the stored sound and vibration switches, the panel's icons and the actual effects
 * agree. The fixture builds a small scene in which SettingsUI changes the switches, SoundControll
 * plays the clips and the haptics service holds the pulse state. A test sets stored values first
 * if it needs them, calls Load, and then clicks through the panel's methods. Results are read from
 * the settings, the audio system's list of played clips and the icon sprites.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/StoredSettings.h"
#include "engine/testing/TestWorld.h"
#include "game/core/TempSaveLoad.h"
#include "game/flow/GameController.h"
#include "game/settings/SettingsUI.h"
#include "game/settings/SoundControll.h"
#include "support/TestPaths.h"

namespace {

using Pelmora::SoundControll;

// The progress store, a game controller, the sound effects and the settings panel with its switches.
class SoundSettingsTest : public testing::Test {
 protected:
  // Runs before the test body, so the key is in the settings before Load builds the scene.
  SoundSettingsTest() : tw(engine::WorldConfig{MC_TEST_ASSETS_DIR, 1}) {
    tw->Settings().SetInt("FirstLevelComplited", 1);
  }

  void Load() {
    // The refs in SettingsUI point to the ids of the child objects, so the two have to be renamed
    // together. Both switch buttons start inactive, and the fade test relies on that for its first
    // click to show them.
    const char* doc = R"({"objects": [
      {"name": "save", "components": [{"type": "TempSaveLoad"}]},
      {"name": "game", "components": [{"type": "GameController", "isSlingController": true}]},
      {"name": "sound", "components": [{"type": "SoundPlayer"}, {"type": "SoundControll",
        "_mergeSX": "Merge", "_weaponUpgradeSX": "WeaponUpgrade", "_attackImpostorSX": ["AttackImpostor 0"],
        "_attackCastleSX": "AttackCastle", "_deathSX": "Death", "_newImpostorSX": "NewImpostor"}]},
      {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
        {"name": "Panel", "components": [{"type": "RectTransform"}, {"type": "SettingsUI",
          "vibrationOn": "on", "vibrationOff": "off", "soundOn": "loud", "soundOff": "mute",
          "soundButton": {"ref": "soundButton"}, "vibrationButton": {"ref": "vibrationButton"},
          "settings": {"ref": "settingsButton"}, "vibration": {"ref": "vibrationIcon"}, "sound": {"ref": "soundIcon"}}],
         "children": [
          {"id": "settingsButton", "name": "Settings", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]},
          {"id": "soundButton", "name": "Sound", "active": false, "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}],
           "children": [{"id": "soundIcon", "name": "SoundIcon", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]},
          {"id": "vibrationButton", "name": "Vibration", "active": false, "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}],
           "children": [{"id": "vibrationIcon", "name": "VibrationIcon", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]}]}]}]})";
    std::vector<engine::DataError> errors;
    // Data errors do not have to make the load return null, so they are collected and reported one
    // by one below.
    ASSERT_NE(tw.LoadSceneJson(engine::Json::parse(doc), "Level", engine::LoadSceneMode::Single, &errors),
              nullptr);
    for (const auto& e : errors) ADD_FAILURE() << e.ToString();
    tw.Frames(1);
    // Looked up by name in the scene just loaded. The pointer belongs to that world, and tests may
    // use it only after Load.
    panel = tw->Find("Panel")->GetComponent<SettingsUI>();
  }
  // The clips that play for one request of every kind.
  std::vector<std::string> PlayEveryKind() {
    auto& audio = engine::AudioSystem::Of(tw.world());
    // Clears the list first, so that a repeated call within one test reports just its own clips.
    audio.ClearPlayed();
    // Runs through the values 0 to 5 of SOUND_TYPE by number. A new kind needs a higher bound
    // here, and the expected sizes of 6 have to follow.
    for (int k = 0; k <= 5; ++k) SoundControll::PlaySound(static_cast<SOUND_TYPE>(k));
    std::vector<std::string> out;
    for (const auto& p : audio.Played()) out.push_back(p.clip);
    return out;
  }
  engine::HapticsService& Haptics() { return engine::HapticsService::Of(tw.world()); }

  engine::TestWorld tw;
  SettingsUI* panel = nullptr;
};

TEST_F(SoundSettingsTest, AFreshInstallPlaysASoundForEveryKindAndPulses) {
  Load();
  // The clips come in the order of the enum values, so a swapped assignment between two kinds
  // fails as well as a missing one.
  EXPECT_EQ(PlayEveryKind(), (std::vector<std::string>{"Merge", "WeaponUpgrade", "AttackImpostor 0",
                                                       "AttackCastle", "Death", "NewImpostor"}));
  EXPECT_TRUE(Haptics().Enabled());
  EXPECT_EQ(panel->vibration->Sprite(), "on");
  EXPECT_EQ(panel->sound->Sprite(), "loud");
}

// The vibration switch is turned off first and stays off, so the sound checks also show that the
// two do not affect each other: six clips with vibration off, none once sound is off, six again
// after the second click.
TEST_F(SoundSettingsTest, EachSwitchGovernsWhatItsIconShows) {
  Load();
  panel->OnVibrationClick();
  // The fallback -1 tells a stored 0, meaning off, from a key that was not written.
  EXPECT_EQ(tw->Settings().GetInt("VibrationEnabled", -1), 0);
  EXPECT_FALSE(Haptics().Enabled());
  EXPECT_EQ(panel->vibration->Sprite(), "off");
  EXPECT_EQ(PlayEveryKind().size(), 6u) << "sound is the sound switch's";

  panel->OnSoundClick();
  EXPECT_EQ(tw->Settings().GetInt("SoundEnabled", -1), 0);
  EXPECT_TRUE(PlayEveryKind().empty());
  EXPECT_EQ(panel->sound->Sprite(), "mute");
  panel->OnSoundClick();
  EXPECT_EQ(tw->Settings().GetInt("SoundEnabled", -1), 1);
  EXPECT_EQ(PlayEveryKind().size(), 6u);
}

// Stored switches as a scene starts: (SoundEnabled, VibrationEnabled) → sound effects, haptics.
struct StoredCase {
  int sound, vibration;
  bool plays, pulses;
};
// Combines the fixture with the stored pairs, so the same scene is built anew for each pair.
class StoredSwitchTest : public SoundSettingsTest, public testing::WithParamInterface<StoredCase> {};

TEST_P(StoredSwitchTest, TheSceneStartsInTheStoredState) {
  // Stored before Load, because the test is about the state in which the scene starts.
  tw->Settings().SetInt("SoundEnabled", GetParam().sound);
  tw->Settings().SetInt("VibrationEnabled", GetParam().vibration);
  Load();
  EXPECT_EQ(!PlayEveryKind().empty(), GetParam().plays);
  EXPECT_EQ(Haptics().Enabled(), GetParam().pulses);
}

// Only 1 counts as on. The pairs with a 2 show it: {1, 2} plays but does not pulse, and {2, 1}
// pulses but plays nothing, so a test for non-zero would not do.
INSTANTIATE_TEST_SUITE_P(Switches, StoredSwitchTest,
                         testing::Values(StoredCase{1, 1, true, true}, StoredCase{0, 1, false, true},
                                         StoredCase{1, 0, true, false}, StoredCase{1, 2, true, false},
                                         StoredCase{2, 1, false, true}));

TEST_F(SoundSettingsTest, ThePanelFadesItsSwitchesInAndOut) {
  Load();
  engine::GameObject* sound = &panel->soundButton->GetGameObject();
  panel->OnClickOnSettings();
  EXPECT_TRUE(sound->ActiveSelf());
  // 0.3 s is enough for the fade to finish; the alpha is then exactly 1.
  tw.Seconds(0.3f);
  EXPECT_FLOAT_EQ(panel->vibration->Alpha(), 1.0f);
  // hidden while open, then shown again: the first click closes (no visible change), the second opens
  panel->HideSettingsButton();
  tw.Seconds(0.3f);
  // Hiding takes away the open switches as well as the settings button itself.
  EXPECT_FALSE(sound->ActiveSelf());
  EXPECT_FALSE(panel->settings->GetGameObject().ActiveSelf());
  panel->ShowSettingsButton();
  panel->OnClickOnSettings();
  tw.Seconds(0.3f);
  EXPECT_FALSE(sound->ActiveSelf());
  panel->OnClickOnSettings();
  // Checked without a wait: the switch becomes active at the click, before its fade is over.
  EXPECT_TRUE(sound->ActiveSelf());
}

}  // namespace
