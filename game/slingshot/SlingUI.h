#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"

namespace Pelmora::Slingshot {

// Hides the slingshot's tutorial hint at the first touch.
class SlingUI : public engine::Behaviour {
 public:
  engine::Ref<engine::GameObject> tutorialPanel;

  template <class F>
  static void Describe(F& f) {
    f.Field("tutorialPanel", &SlingUI::tutorialPanel);
  }

  void Update() override {
    if (GetWorld().Input().pointerDown)
      if (engine::GameObject* panel = tutorialPanel.Get()) panel->SetActive(false);
  }
};

}  // namespace Pelmora::Slingshot
