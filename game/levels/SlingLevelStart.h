#pragma once

#include "engine/scene/Behaviour.h"

namespace Pelmora::Slingshot {

// A slingshot level has no run start: its level starts on the first frame, which restarts the level
// timer and records the level start, as the run start does in the other levels.
class SlingLevelStart : public engine::Behaviour {
 public:
  template <class F>
  static void Describe(F&) {}
  void Start() override;
};

}  // namespace Pelmora::Slingshot
