/*
 * Registers Camera with the type registry under the name "Camera".
 */
#include "engine/render/Camera.h"
#include "engine/scene/EngineTypes.h"
#include "engine/scene/Type.h"

namespace engine {

void RegisterCameraTypes() {
  TypeRegistry::Get().Register<Camera>("Camera");
}

}  // namespace engine
