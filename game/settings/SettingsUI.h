#pragma once

#include <string>

#include "engine/routines/Routine.h"
#include "engine/scene/Behaviour.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

// The settings panel: the settings button folds out the sound and vibration switches (0.2 s fade).
// The sound switch governs the sound effects ("SoundEnabled"), the vibration switch the haptic pulses
// ("VibrationEnabled"); each icon shows its own switch.
class SettingsUI : public engine::Behaviour {
 public:
  static constexpr float kFadeTime = 0.2f;

  std::string vibrationOn;
  std::string vibrationOff;
  std::string soundOn;
  std::string soundOff;
  engine::Ref<engine::Button> soundButton;
  engine::Ref<engine::Button> vibrationButton;
  engine::Ref<engine::Image> settings;
  engine::Ref<engine::Image> vibration;
  engine::Ref<engine::Image> sound;
  bool settingsOpened = false;

  template <class F>
  static void Describe(F& f) {
    f.Field("vibrationOn", &SettingsUI::vibrationOn);
    f.Field("vibrationOff", &SettingsUI::vibrationOff);
    f.Field("soundOn", &SettingsUI::soundOn);
    f.Field("soundOff", &SettingsUI::soundOff);
    f.Field("soundButton", &SettingsUI::soundButton);
    f.Field("vibrationButton", &SettingsUI::vibrationButton);
    f.Field("settings", &SettingsUI::settings);
    f.Field("vibration", &SettingsUI::vibration);
    f.Field("sound", &SettingsUI::sound);
  }

  void OnClickOnSettings();
  void OnSoundClick();
  void OnVibrationClick();
  void OpentTerms();
  void ShowSettingsButton();
  void HideSettingsButton();

  void Start() override;

 private:
  void ShowIcons();
  void SetFade(float alpha);
  engine::Routine OpenClose(bool open);
};
