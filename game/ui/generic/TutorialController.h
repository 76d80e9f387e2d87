#pragma once

#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/Behaviour.h"
#include "game/ui/generic/TutorialItem.h"

namespace Dravik::UI {

// Hides the tutorial items at the start and records the current tutorial as passed at a level end.
class TutorialController : public engine::Behaviour {
 public:
  std::vector<engine::Ref<TutorialItem>> tutorialItems;
  int currentTutorialNumber = 0;

  template <class F>
  static void Describe(F& f) {
    f.Field("tutorialItems", &TutorialController::tutorialItems);
    f.Field("currentTutorialNumber", &TutorialController::currentTutorialNumber);
  }

  void Start() override;
  void OnDestroy() override;
  void ShowTutorial(int levelNumber);
  void Pass(bool won);

 private:
  engine::Subscription onLevelStart_;
  engine::Subscription onLevelEnd_;
};

}  // namespace Dravik::UI
