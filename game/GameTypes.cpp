#include "game/GameTypes.h"

#include "game/FeedbackTypes.h"

#include "engine/scene/Type.h"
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
#include "game/core/TempSaveLoad.h"
#include "game/flow/GameController.h"
#include "game/grid/ActivateBonusGrid.h"
#include "game/grid/GridCell.h"
#include "game/grid/GridManager.h"
#include "game/input/InputAdapter.h"
#include "game/input/InputSystem.h"
#include "game/input/JoystickManager.h"
#include "game/input/MainJoystick.h"
#include "game/levels/GenericLoopTypes.h"
#include "game/slingshot/SlingshotTypes.h"
#include "game/world/BossHealthWidget.h"
#include "game/world/CamFocusPoint.h"
#include "game/world/CameraConstantWidth.h"
#include "game/world/CameraController.h"
#include "game/world/CameraParallax.h"
#include "game/world/Castle.h"

namespace game {

void RegisterGameTypes() {
  static bool done = false;
  if (done) return;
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
  Pelmora::Slingshot::RegisterSlingshotTypes();
  RegisterGenericLoopTypes();
  // what interface controls in scene data may call
  engine::UiActions::Get().Register<GameController>("ClickStartRun", &GameController::ClickStartRun);
  RegisterFeedbackTypes();
}

}  // namespace game
