#pragma once

#include "engine/scene/Behaviour.h"

namespace engine {

// The attribution service's own start-up component: on its first frame it starts the service of the
// running world with the developer key and app id of the settings, which counts the run's session
// under the session rule. Its first frame follows the creation hooks of every object of its scene, so a
// front created beside it has set the least time between sessions by then. Without services it does
// nothing; the service starts once a run however many start-ups there are.
class AttributionStartup : public Behaviour {
 public:
  template <class F>
  static void Describe(F&) {}
  void Start() override;
};

}  // namespace engine
