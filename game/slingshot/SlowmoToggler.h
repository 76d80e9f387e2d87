#pragma once

#include "engine/scene/Behaviour.h"

namespace Pelmora::Slingshot {

// Switches slow motion: the game's time scale goes to a quarter and back to 1.
class SlowmoToggler : public engine::Behaviour {
 public:
  static constexpr float SlowTimeScale = 0.25f;

  template <class F>
  static void Describe(F&) {}

  void Slowmo(bool slowmo) { GetWorld().GetTime().timeScale = slowmo ? SlowTimeScale : 1.0f; }
  // Flips between the two (for a plain button).
  void Toggle() { Slowmo(GetWorld().GetTime().timeScale == 1.0f); }
};

}  // namespace Pelmora::Slingshot
