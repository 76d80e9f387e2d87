/*
 * Counts steps towards a target and turns the outcome into coins, stars and a level-end event.
 * Step and GiveUp both finish through End, and ended_ makes whichever comes first final.
 */
#include "game/levels/HubLevel.h"

#include "engine/scene/World.h"
#include "game/core/SaturatingInt.h"
#include "game/levels/GameC.h"
#include "game/persistence/SaveLoadSystem.h"
#include "game/ui/generic/ProgressBar.h"
#include "game/ui/generic/StarsUI.h"

void HubLevel::Start() {
  if (auto* bar = GetWorld().FindObjectOfType<Dravik::UI::ProgressBar>()) bar->SetProgress(0, steps);
  if (auto* row = GetWorld().FindObjectOfType<Dravik::UI::StarsUI>(true)) row->SetCount(0);
}

void HubLevel::Step() {
  if (ended_) return;
  ++done_;
  if (auto* bar = GetWorld().FindObjectOfType<Dravik::UI::ProgressBar>()) bar->SetProgress(done_, steps);
  // A target of 0 or less is won by the first step, not in Start.
  if (done_ >= steps) End(true);
}

void HubLevel::GiveUp() {
  if (!ended_) End(false);
}

void HubLevel::End(bool won) {
  // Set before the event is raised, so a listener that calls Step or GiveUp changes nothing.
  ended_ = true;
  if (won) {
    if (SaveLoadData* data = SLS::Data())
      data->Game.Coins.SetValue(saturating::Add(data->Game.Coins.Value(), coinReward));
  }
  if (auto* row = GetWorld().FindObjectOfType<Dravik::UI::StarsUI>(true)) row->SetCount(won ? stars : 0);
  GameC::OnLevelEnd.Invoke(won);
}
