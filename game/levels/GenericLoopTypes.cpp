/*
 * Fills two global registries with the types of the generic level loop. The first part ties
 * component classes to string names, the second ties methods of some of them to action names. Both
 * take plain strings, so the compiler cannot catch a misspelt one. A new component of the loop
 * needs its header included above and a line in the first part, and a second line if it is to be
 * called as an action.
 */
#include "game/levels/GenericLoopTypes.h"

#include "engine/scene/Type.h"
#include "engine/ui/UiActions.h"
#include "game/devtools/AnimationTester_Controller.h"
#include "game/devtools/AnimationTester_Legacy.h"
#include "game/devtools/Spliter.h"
#include "game/devtools/TestingMaterials.h"
#include "game/levels/CustomLevelsProvider.h"
#include "game/levels/GameC.h"
#include "game/levels/HubLevel.h"
#include "game/levels/LevelsController.h"
#include "game/levels/QAConsole.h"
#include "game/levels/SceneLevelsProvider.h"
#include "game/levels/StageProgress.h"
#include "game/levels/TemplateLevelsProvider.h"
#include "game/persistence/SaveLoadSystem.h"
#include "game/ui/generic/CoinsForm.h"
#include "game/ui/generic/LevelUI.h"
#include "game/ui/generic/LoadingScreen.h"
#include "game/ui/generic/MenuUI.h"
#include "game/ui/generic/ProgressBar.h"
#include "game/ui/generic/ScreenPanelUI.h"
#include "game/ui/generic/StarsUI.h"
#include "game/ui/generic/TutorialController.h"
#include "game/ui/generic/TutorialItem.h"
#include "game/util/AutoDestroy.h"
#include "game/util/DoOnStart.h"

void RegisterGenericLoopTypes() {
  using namespace Dravik::UI;
  // Each string here equals its class name. Renaming a class in C++ leaves the string as it was,
  // so whatever looks the type up by the old name still finds it.
  auto& types = engine::TypeRegistry::Get();
  types.Register<DoOnStart>("DoOnStart");
  types.Register<AutoDestroy>("AutoDestroy");
  types.Register<SaveLoadSystem>("SaveLoadSystem");
  types.Register<GameC>("GameC");
  types.Register<LevelsController>("LevelsController");
  types.Register<SceneLevelsProvider>("SceneLevelsProvider");
  types.Register<TemplateLevelsProvider>("TemplateLevelsProvider");
  // This provider reports 0 levels and ignores load calls, yet it is registered like the other two
  // so that it can be chosen by name as well.
  types.Register<CustomLevelsProvider>("CustomLevelsProvider");
  types.Register<QAConsole>("QAConsole");
  types.Register<StageProgress>("StageProgress");
  types.Register<HubLevel>("HubLevel");
  types.Register<MenuUI>("MenuUI");
  types.Register<ScreenPanelUI>("ScreenPanelUI");
  types.Register<WinUI>("WinUI");
  types.Register<LoseUI>("LoseUI");
  types.Register<LevelUI>("LevelUI");
  types.Register<CoinsForm>("CoinsForm");
  types.Register<ProgressBar>("ProgressBar");
  types.Register<StarsUI>("StarsUI");
  types.Register<LoadingScreen>("LoadingScreen");
  types.Register<TutorialController>("TutorialController");
  types.Register<TutorialItem>("TutorialItem");
  types.Register<Tutorial_HoldToMove>("Tutorial_HoldToMove");
  types.Register<Tutorial_Swipe>("Tutorial_Swipe");
  types.Register<Tutorial_TapToPlay>("Tutorial_TapToPlay");
  types.Register<Tutorial_TypeText>("Tutorial_TypeText");
  types.Register<Spliter>("Spliter");
  types.Register<AnimationTester_Controller>("AnimationTester_Controller");
  types.Register<AnimationTester_Legacy>("AnimationTester_Legacy");
  types.Register<TestingMaterials>("TestingMaterials");

  auto& actions = engine::UiActions::Get();
  // Only the two complete transitions of GameC are offered. LoadLevel and UnloadLevel stay out, so
  // an action cannot run one half of the unload and load pair.
  actions.Register<GameC>("NextLevel", &GameC::NextLevel);
  actions.Register<GameC>("RestartLevel", &GameC::RestartLevel);
  // Action names repeat across classes: Hide appears twice, Reset twice and Play three times. The
  // class in the template argument tells them apart, so a name needs to be unique only within its
  // class.
  actions.Register<WinUI>("Hide", &WinUI::Hide);
  actions.Register<LoseUI>("Hide", &LoseUI::Hide);
  actions.Register<LevelUI>("Restart", &LevelUI::Restart);
  actions.Register<ProgressBar>("Reset", &ProgressBar::Reset);
  // The float names the type of the value handed to SetProgress; the actions without a value, such
  // as Reset, give just the class.
  actions.Register<ProgressBar, float>("SetProgress", &ProgressBar::SetProgress);
  actions.Register<StarsUI>("SetCount", &StarsUI::SetCount);
  actions.Register<StageProgress>("Reset", &StageProgress::Reset);
  actions.Register<StageProgress>("EndStage", &StageProgress::EndStage);
  actions.Register<QAConsole>("OpenConsole", &QAConsole::OpenConsole);
  actions.Register<HubLevel>("Step", &HubLevel::Step);
  actions.Register<HubLevel>("GiveUp", &HubLevel::GiveUp);
  actions.Register<TutorialItem>("Play", &TutorialItem::Play);
  actions.Register<AnimationTester_Controller>("Play", &AnimationTester_Controller::Play);
  actions.Register<AnimationTester_Legacy>("Play", &AnimationTester_Legacy::Play);
}
