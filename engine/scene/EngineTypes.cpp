/*
 * Runs the subsystems' type registrations once; the flag is set first, so later or nested calls
 * return immediately.
 */
#include "engine/scene/EngineTypes.h"

#include "engine/scene/Type.h"

namespace engine {

void RegisterEngineTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterPhysicsTypes();
  RegisterAnimationTypes();
  RegisterCameraTypes();
  RegisterUiTypes();
  RegisterRenderTypes();
  RegisterAudioTypes();
  RegisterServiceTypes();
}

}  // namespace engine
