#include "engine/scene/EngineTypes.h"

namespace engine {

void RegisterRenderTypes() {}

}  // namespace engine
