/*
 * Keeps the level label in step with GameC: its init event leads to the subscription to level
 * starts, and a restart is passed on to it.
 */
#include "game/ui/generic/LevelUI.h"

#include "game/levels/GameC.h"
#include "game/util/TextFormat.h"

namespace Dravik::UI {

void LevelUI::Awake() {
  onInit_ = GameC::OnInitComplite.Subscribe([this] { Init(); });
}

void LevelUI::Init() {
  onLevelStart_ = GameC::OnLevelStart.Subscribe([this](int n) { SetLevel(n); });
}

void LevelUI::OnDestroy() {
  GameC::OnInitComplite.Unsubscribe(onInit_);
  GameC::OnLevelStart.Unsubscribe(onLevelStart_);
}

void LevelUI::SetLevel(int n) {
  // Widened before 1 is added, so the largest int cannot overflow.
  if (engine::Text* t = levelText.Get())
    t->SetText(FormatText(levelFormat, {std::to_string(static_cast<long long>(n) + 1)}));
}

void LevelUI::Restart() {
  if (GameC* game = GameC::Instance()) game->RestartLevel();
}

}  // namespace Dravik::UI
