#include "engine/scene/EngineTypes.h"

namespace engine {

void RegisterUiTypes() {}

}  // namespace engine
