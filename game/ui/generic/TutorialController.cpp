/*
 * Ties the tutorial to the level events. Start subscribes to both and switches the items off; each
 * handler drops its own subscription when it first runs, and Pass writes the tutorial number to
 * the save data.
 */
#include "game/ui/generic/TutorialController.h"

#include "engine/scene/GameObject.h"
#include "game/levels/GameC.h"
#include "game/persistence/SaveLoadSystem.h"

namespace Dravik::UI {

void TutorialController::Start() {
  onLevelStart_ = GameC::OnLevelStart.Subscribe([this](int n) { ShowTutorial(n); });
  onLevelEnd_ = GameC::OnLevelEnd.Subscribe([this](bool won) { Pass(won); });
  for (auto& item : tutorialItems)
    if (TutorialItem* i = item.Get()) i->GetGameObject().SetActive(false);
}

void TutorialController::OnDestroy() {
  // The handlers capture this, so they must not outlive the controller.
  GameC::OnLevelStart.Unsubscribe(onLevelStart_);
  GameC::OnLevelEnd.Unsubscribe(onLevelEnd_);
}

void TutorialController::ShowTutorial(int) {
  GameC::OnLevelStart.Unsubscribe(onLevelStart_);
}

void TutorialController::Pass(bool) {
  // Unsubscribing first keeps later level ends from adding the number again.
  GameC::OnLevelEnd.Unsubscribe(onLevelEnd_);
  if (SaveLoadData* data = SLS::Data()) {
    data->TutorialData.Passed.MutableValue().push_back(currentTutorialNumber);
    SLS::Save();
  }
}

}  // namespace Dravik::UI
