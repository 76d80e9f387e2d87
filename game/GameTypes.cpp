#include "game/GameTypes.h"

#include "engine/scene/Type.h"
#include "game/combat/CharacterManager.h"
#include "game/core/GameController.h"
#include "game/core/TempSaveLoad.h"
#include "game/world/CamFocusPoint.h"
#include "game/world/CameraConstantWidth.h"
#include "game/world/CameraController.h"
#include "game/world/CameraParallax.h"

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
  types.Register<CameraController>("CameraController");
  types.Register<CameraParallax>("CameraParallax");
  types.Register<CameraConstantWidth>("CameraConstantWidth");
  types.Register<CamFocusPoint>("CamFocusPoint");
}

}  // namespace game
