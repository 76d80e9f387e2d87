#include "game/GameTypes.h"

#include "engine/scene/Type.h"

namespace game {

void RegisterGameTypes() {
  engine::RegisterEngineTypes();
}

}  // namespace game
