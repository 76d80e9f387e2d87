/*
 * Makes the game's classes known to the engine by name, so that scene data can create components
 * and bind interface controls to their methods. A single function does this: it registers the
 * engine's own types, then the game's, calling the registration functions of other modules on the
 * way, and finally the actions. Everything goes into process-wide registries, not into a
 * particular world. It therefore belongs before the first scene or template is built, as the scene
 * fuzzer does by calling it ahead of creating its world.
 */
#include "game/GameTypes.h"
#include "game/levels/LevelSceneRules.h"

#include "game/FeedbackTypes.h"
#include "game/monetization/MonetizationTypes.h"

#include "engine/scene/AssetValidator.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Type.h"
#include "engine/scene/World.h"
#include "engine/ui/UiActions.h"
#include "game/combat/ActivatorDetector.h"
#include "game/combat/AnimationOverrideSystem.h"
#include "game/combat/CharacterBase.h"
#include "game/combat/CharacterManager.h"
#include "game/combat/CharacterVisual.h"
#include "game/combat/Detector.h"
#include "game/combat/EnemyZone.h"
#include "game/combat/RagdollController.h"
#include "game/combat/Weapon.h"
#include "game/core/Economy.h"
#include "game/core/TempSaveLoad.h"
#include "game/flow/GameController.h"
#include "game/grid/ActivateBonusGrid.h"
#include "game/grid/GridCell.h"
#include "game/grid/GridManager.h"
#include "game/grid/ShopAdButtons.h"
#include "game/grid/TierProgressUI.h"
#include "game/grid/UpgradeWidget.h"
#include "game/input/InputAdapter.h"
#include "game/input/InputSystem.h"
#include "game/input/JoystickManager.h"
#include "game/input/MainJoystick.h"
#include "game/levels/CustomRestart.h"
#include "game/levels/GenericLoopTypes.h"
#include "game/levels/LastLevelLoader.h"
#include "game/levels/LevelProgressData.h"
#include "game/levels/LoadLastScene.h"
#include "game/levels/MiniSceneHelper.h"
#include "game/levels/SceneCustomManager.h"
#include "game/levels/SlingLevelStart.h"
#include "game/slingshot/SlingshotTypes.h"
#include "game/ui/UIManager.h"
#include "game/world/BossHealthWidget.h"
#include "game/world/CamFocusPoint.h"
#include "game/world/CameraConstantWidth.h"
#include "game/world/CameraController.h"
#include "game/world/CameraParallax.h"
#include "game/world/Castle.h"

namespace game {

// To add a component, include its header and register it here or in the matching group function.
// If a control in scene data should call one of its methods, add an action entry as well, because
// registering the type alone does not expose its methods.
void RegisterGameTypes() {
  static bool done = false;
  // Repeated calls return here, so several entry points may call this without registering anything
  // twice. The group functions called below rely on this too, as RegisterFeedbackTypes has no such
  // check.
  if (done) return;
  // Set before the work starts, so a nested call made during registration would return at once
  // instead of recursing.
  done = true;
  engine::RegisterEngineTypes();
  auto& types = engine::TypeRegistry::Get();
  types.Register<TempSaveLoad>("TempSaveLoad");
  types.Register<GameController>("GameController");
  types.Register<CharacterManager>("CharacterManager");
  types.Register<CharacterBase>("CharacterBase");
  types.Register<CharacterVisual>("CharacterVisual");
  types.Register<Weapon>("Weapon");
  types.Register<RagdollController>("RagdollController");
  types.Register<AnimationOverrideSystem>("AnimationOverrideSystem");
  types.Register<Detector>("Detector");
  types.Register<EnemyZone>("EnemyZone");
  types.Register<ActivatorDetector>("ActivatorDetector");
  types.Register<GridManager>("GridManager");
  types.Register<GridCell>("GridCell");
  types.Register<ActivateBonusGrid>("ActivateBonusGrid");
  types.Register<CameraController>("CameraController");
  types.Register<CameraParallax>("CameraParallax");
  types.Register<CameraConstantWidth>("CameraConstantWidth");
  types.Register<CamFocusPoint>("CamFocusPoint");
  types.Register<Castle>("Castle");
  types.Register<BossHealthWidget>("BossHealthWidget");
  types.Register<InputAdapter>("InputAdapter");
  types.Register<InputSystem>("InputSystem");
  types.Register<JoystickManager>("JoystickManager");
  types.Register<MainJoystick>("MainJoystick");
  // These calls cover whole groups whose classes are not listed here. Look into them before adding
  // a type, so that it does not end up registered in two places.
  Pelmora::Slingshot::RegisterSlingshotTypes();
  RegisterGenericLoopTypes();
  RegisterFeedbackTypes();
  RegisterMonetizationTypes();
  RegisterLevelSceneRules();
  // Teaches the asset validator to check economy tables, filed under the folder that EconomyTable
  // names. The lambda loads the table by name and drops the result; only the problems added to
  // errors matter. It captures nothing and works on the world passed to it, so it does not depend
  // on any world existing now.
  engine::AssetValidator::AddKind(EconomyTable::kFolder, [](engine::World& world, const std::string& name,
                                                            std::vector<engine::DataError>& errors) {
    world.GetAssets().Get<EconomyTable>(name, &errors);
  });
  types.Register<SceneCustomManager>("SceneCustomManager");
  // Classes from the Pelmora namespaces are registered under their bare names, so a class of the
  // same name in another namespace would need a different string.
  types.Register<Pelmora::Slingshot::SlingLevelStart>("SlingLevelStart");
  types.Register<LastLevelLoader>("LastLevelLoader");
  types.Register<LevelProgressData>("LevelProgressData");
  types.Register<LoadLastScene>("LoadLastScene");
  types.Register<CustomRestart>("CustomRestart");
  types.Register<MiniSceneHelper>("MiniSceneHelper");
  types.Register<UpgradeWidget>("UpgradeWidget");
  types.Register<TierProgressUI>("TierProgressUI");
  types.Register<Pelmora::GetImposterWithAds>("GetImposterWithAds");
  types.Register<Pelmora::GetGoldWithAds>("GetGoldWithAds");
  types.Register<Pelmora::GetWeaponWithAds>("GetWeaponWithAds");
  types.Register<Pelmora::BuyCharacterPopUp>("BuyCharacterPopUp");
  types.Register<Pelmora::RateUsPopUp>("RateUsPopUp");
  types.Register<Pelmora::TermsPopUp>("TermsPopUp");
  types.Register<UIManager>("UIManager");
  // what interface controls in scene data may call
  auto& actions = engine::UiActions::Get();
  // Each entry pairs a class with an action name and a member function. The template argument has
  // to be the class the control targets, and the string is what the data spells out, so changing
  // it means changing the data too.
  actions.Register<GameController>("ClickStartRun", &GameController::ClickStartRun);
  actions.Register<GameController>("NextLevel", &GameController::NextLevel);
  actions.Register<GameController>("RestartLevel", &GameController::RestartLevel);
  actions.Register<UIManager>("ClickRestart", &UIManager::ClickRestart);
  actions.Register<UIManager>("ClickTryAgain", &UIManager::ClickTryAgain);
  actions.Register<UIManager>("ClickNextLevel", &UIManager::ClickNextLevel);
  actions.Register<UIManager>("ClickHideNewTier", &UIManager::ClickHideNewTier);
  actions.Register<UIManager>("GetImproveCharacterByAds", &UIManager::GetImproveCharacterByAds);
  actions.Register<UpgradeWidget>("Click", &UpgradeWidget::Click);
  // The action name need not resemble the type name: the type is "GetImposterWithAds" while its
  // action is "GetImposterByAdsClick". Data that binds this button needs both spelled exactly.
  actions.Register<Pelmora::GetImposterWithAds>("GetImposterByAdsClick",
                                                &Pelmora::GetImposterWithAds::GetImposterByAdsClick);
  actions.Register<Pelmora::GetGoldWithAds>("GetGoldByAdsClick", &Pelmora::GetGoldWithAds::GetGoldByAdsClick);
  actions.Register<Pelmora::GetWeaponWithAds>("GetWeaponByAdsClick",
                                              &Pelmora::GetWeaponWithAds::GetWeaponByAdsClick);
  actions.Register<Pelmora::BuyCharacterPopUp>("BuyImposter", &Pelmora::BuyCharacterPopUp::BuyImposter);
  actions.Register<Pelmora::BuyCharacterPopUp>("ShowPopUp", &Pelmora::BuyCharacterPopUp::ShowPopUp);
  // "HidePopUp" is registered for three classes, here and twice below, each time with that class's
  // own method. The class given as template argument tells them apart, so a new pop-up needs its
  // own entry even when the action name already exists.
  actions.Register<Pelmora::BuyCharacterPopUp>("HidePopUp", &Pelmora::BuyCharacterPopUp::HidePopUp);
  actions.Register<Pelmora::RateUsPopUp>("HidePopUp", &Pelmora::RateUsPopUp::HidePopUp);
  actions.Register<Pelmora::RateUsPopUp>("Rate", &Pelmora::RateUsPopUp::Rate);
  actions.Register<Pelmora::TermsPopUp>("HidePopUp", &Pelmora::TermsPopUp::HidePopUp);
  actions.Register<Pelmora::TermsPopUp>("OpenLink", &Pelmora::TermsPopUp::OpenLink);
}

}  // namespace game
