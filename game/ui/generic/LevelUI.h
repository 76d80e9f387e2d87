#pragma once

#include <string>

#include "engine/core/Event.h"
#include "engine/scene/Behaviour.h"
#include "engine/ui/Text.h"

namespace Dravik::UI {

// The level label ("Level 1" for the counter 0) with a restart control.
class LevelUI : public engine::Behaviour {
 public:
  engine::Ref<engine::Text> levelText;
  std::string levelFormat = "Level {0}";

  template <class F>
  static void Describe(F& f) {
    f.Field("levelText", &LevelUI::levelText);
    f.Field("levelFormat", &LevelUI::levelFormat);
  }

  void Awake() override;
  void OnDestroy() override;
  void SetLevel(int n);
  void Restart();

 private:
  void Init();
  engine::Subscription onInit_;
  engine::Subscription onLevelStart_;
};

}  // namespace Dravik::UI
