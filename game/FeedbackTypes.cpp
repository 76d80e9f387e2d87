/*
 * Fills two process-wide registries for one group of game components. The first part ties a name
 * to each component class, and the second ties action names to member functions of three of those
 * classes: PhysicButton, TutorAnimation and SettingsUI. RegisterGameTypes calls it as one step of
 * its own registration.
 */
#include "game/FeedbackTypes.h"

#include "engine/scene/Type.h"
#include "engine/ui/UiActions.h"
#include "game/grid/TutorAnimation.h"
#include "game/settings/SettingsUI.h"
#include "game/settings/SoundControll.h"
#include "game/world/BombFuse.h"
#include "game/world/BoxPushAnimation.h"
#include "game/world/CoinMove.h"
#include "game/world/EmojiManager.h"
#include "game/world/EmojiWidget.h"
#include "game/world/MoveObject.h"
#include "game/world/ObjectRotateControl.h"
#include "game/world/Obstacle.h"
#include "game/world/Obstacle1Time.h"
#include "game/world/ObstacleBarrier.h"
#include "game/world/PhysicButton.h"
#include "game/world/RotatingObject.h"
#include "game/world/Trampoline.h"
#include "game/world/VFXManager.h"

namespace game {

// It has no guard against running twice; the once-only flag sits in RegisterGameTypes, so go
// through that function instead of calling this one directly.
void RegisterFeedbackTypes() {
  auto& types = engine::TypeRegistry::Get();
  types.Register<Obstacle>("Obstacle");
  types.Register<Obstacle1Time>("Obstacle1Time");
  types.Register<ObstacleBarrier>("ObstacleBarrier");
  types.Register<Trampoline>("Trampoline");
  types.Register<PhysicButton>("PhysicButton");
  types.Register<SpecialBoxPushAnimation>("SpecialBoxPushAnimation");
  types.Register<MoveObject>("MoveObject");
  types.Register<RotatingObject>("RotatingObject");
  types.Register<ObjectRotateControl>("ObjectRotateControl");
  types.Register<TutorAnimation>("TutorAnimation");
  types.Register<VFXManager>("VFXManager");
  types.Register<EmojiManager>("EmojiManager");
  types.Register<EmojiWidget>("EmojiWidget");
  types.Register<CoinMove>("CoinMove");
  types.Register<BombFuse>("BombFuse");
  types.Register<SettingsUI>("SettingsUI");
  // The registered name leaves out the namespace, so the string and the C++ name differ here.
  types.Register<Pelmora::SoundControll>("SoundControll");

  // The strings are what scene data refers to, separate from the C++ names. Renaming a method
  // leaves existing data working as long as its string stays, odd spellings such as "OpentTerms"
  // included.
  auto& actions = engine::UiActions::Get();
  actions.Register<PhysicButton>("DoIt", &PhysicButton::DoIt);
  actions.Register<TutorAnimation>("ClickBuyButton", &TutorAnimation::ClickBuyButton);
  actions.Register<TutorAnimation>("ClickOk", &TutorAnimation::ClickOk);
  actions.Register<TutorAnimation>("SpawnParticles", &TutorAnimation::SpawnParticles);
  actions.Register<SettingsUI>("OnClickOnSettings", &SettingsUI::OnClickOnSettings);
  actions.Register<SettingsUI>("OnSoundClick", &SettingsUI::OnSoundClick);
  actions.Register<SettingsUI>("OnVibrationClick", &SettingsUI::OnVibrationClick);
  actions.Register<SettingsUI>("OpentTerms", &SettingsUI::OpentTerms);
  actions.Register<SettingsUI>("ShowSettingsButton", &SettingsUI::ShowSettingsButton);
  actions.Register<SettingsUI>("HideSettingsButton", &SettingsUI::HideSettingsButton);
}

}  // namespace game
