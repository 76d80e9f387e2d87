/*
 * Shows the stored sound and vibration switches and fades their buttons in and out. A click stores
 * the new value, passes it to the running system it governs, and redraws the icons from the store.
 */
#include "game/settings/SettingsUI.h"

#include "engine/core/Log.h"
#include "engine/platform/Haptics.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/core/TempSaveLoad.h"
#include "game/monetization/GameServices.h"
#include "game/settings/SoundControll.h"

void SettingsUI::Start() {
  ShowIcons();
}

void SettingsUI::ShowIcons() {
  if (vibration) vibration->SetSprite(TempSaveLoad::VibrationEnabled() ? vibrationOn : vibrationOff);
  if (sound) sound->SetSprite(TempSaveLoad::SoundEnabled() ? soundOn : soundOff);
}

void SettingsUI::SetFade(float alpha) {
  for (engine::Image* icon : {vibration.Get(), sound.Get()})
    if (icon) icon->SetAlpha(alpha);
  for (engine::Button* button : {vibrationButton.Get(), soundButton.Get()})
    if (button)
      if (auto* image = button->GetGameObject().GetComponent<engine::Image>()) image->SetAlpha(alpha);
}

void SettingsUI::OnClickOnSettings() {
  settingsOpened = !settingsOpened;
  // Stops a fade still running, so that two do not set opposite alphas.
  StopAllRoutines();
  StartRoutine(OpenClose(settingsOpened));
}

engine::Routine SettingsUI::OpenClose(bool open) {
  auto setButtons = [this](bool active) {
    for (engine::Button* b : {soundButton.Get(), vibrationButton.Get()})
      if (b) b->GetGameObject().SetActive(active);
  };
  // Buttons go active before fading in and inactive only after fading out, so both fades are
  // visible.
  if (open) setButtons(true);
  for (float t = 0.0f; t < kFadeTime;) {
    t += GetWorld().GetTime().deltaTime;
    SetFade(open ? t / kFadeTime : 1.0f - t / kFadeTime);
    co_await engine::NextFrame{};
  }
  // The loop can overshoot: a single 0.3 s frame gives an alpha of 1.5, which this sets to exactly
  // 1.
  SetFade(open ? 1.0f : 0.0f);
  if (!open) setButtons(false);
}

void SettingsUI::OnSoundClick() {
  const bool on = !TempSaveLoad::SoundEnabled();
  TempSaveLoad::SetSoundEnabled(on);
  // SoundControll reads the stored switch only in its Start, so the live flag is set here as well.
  Pelmora::SoundControll::IsSoundOn = on;
  ShowIcons();
}

void SettingsUI::OnVibrationClick() {
  const bool on = !TempSaveLoad::VibrationEnabled();
  TempSaveLoad::SetVibrationEnabled(on);
  engine::HapticsService::Of(GetWorld()).SetEnabled(on);
  ShowIcons();
}

void SettingsUI::OpentTerms() {
  OpenServicePage(ServicePage::PrivacyPolicy);
}

void SettingsUI::ShowSettingsButton() {
  if (settings) settings->GetGameObject().SetActive(true);
}

void SettingsUI::HideSettingsButton() {
  if (settings) settings->GetGameObject().SetActive(false);
  StopAllRoutines();
  StartRoutine(OpenClose(false));
}
