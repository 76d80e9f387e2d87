#include "engine/scene/EngineTypes.h"

namespace engine {

void RegisterCameraTypes() {}

}  // namespace engine
