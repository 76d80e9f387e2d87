#include "engine/scene/EngineTypes.h"

namespace engine {

void RegisterPhysicsTypes() {}

}  // namespace engine
