#include "engine/scene/Type.h"

namespace engine {

void RegisterEngineTypes() {
  static bool done = false;
  if (done) return;
  done = true;
}

}  // namespace engine
