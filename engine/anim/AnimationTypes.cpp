#include "engine/scene/EngineTypes.h"

namespace engine {

void RegisterAnimationTypes() {}

}  // namespace engine
