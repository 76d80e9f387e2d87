#include "game/GameTypes.h"

#include "engine/scene/Type.h"
#include "game/combat/CharacterManager.h"
#include "game/core/GameController.h"
#include "game/core/TempSaveLoad.h"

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
}

}  // namespace game
