#include "engine/scene/EngineTypes.h"

namespace engine {

void RegisterAudioTypes() {}

}  // namespace engine
