/*
 * Switches whole panels on and off through their game object. The win and lose panels run the
 * shared hide first and only then ask the game for the next or the same level.
 */
#include "game/ui/generic/ScreenPanelUI.h"

#include "engine/scene/GameObject.h"
#include "game/levels/GameC.h"

void ScreenPanelUI::Show() {
  GetGameObject().SetActive(true);
  StopAllRoutines();
}

void ScreenPanelUI::Hide() {
  StopAllRoutines();
  GetGameObject().SetActive(false);
}

void WinUI::Show() {
  ScreenPanelUI::Show();
  for (auto& fx : effects)
    if (engine::ParticleSystem* p = fx.Get()) p->Play();
}

void WinUI::Hide() {
  ScreenPanelUI::Hide();
  if (GameC* game = GameC::Instance()) game->NextLevel();
}

void LoseUI::Hide() {
  ScreenPanelUI::Hide();
  if (GameC* game = GameC::Instance()) game->RestartLevel();
}
