#pragma once

#include <string_view>

#include "engine/core/Event.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"

// Developer console: jumps to a level number typed into its field.
class QAConsole : public engine::Behaviour {
 public:
  engine::Ref<engine::Button> showQAConsoleButton;
  engine::Ref<engine::GameObject> qaPanel;
  engine::Ref<engine::InputField> levelInputField;
  engine::Ref<engine::Button> loadLevelButton;
  bool isOpen = false;
  // Build index loaded for the number 0 (the console loads build scene firstBuildIndex + number).
  int firstBuildIndex = 0;

  template <class F>
  static void Describe(F& f) {
    f.Field("showQAConsoleButton", &QAConsole::showQAConsoleButton);
    f.Field("qaPanel", &QAConsole::qaPanel);
    f.Field("levelInputField", &QAConsole::levelInputField);
    f.Field("loadLevelButton", &QAConsole::loadLevelButton);
    f.Field("isOpen", &QAConsole::isOpen);
    f.Field("firstBuildIndex", &QAConsole::firstBuildIndex);
  }

  void Awake() override;
  void OnDestroy() override;

  void OpenConsole();
  void LoadLevel();
  // A decimal int with optional blanks around it and a sign; 0 for anything else.
  static int ParseLevel(std::string_view text);

 private:
  engine::Subscription onLoad_;
  engine::Subscription onShow_;
};
