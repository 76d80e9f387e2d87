#pragma once

namespace engine {
class World;
}

namespace app {

// Plays a slingshot level through the on-screen joystick: presses, drags the stick so that the aim
// indicator lands on the nearest enemy that no unit has taken (led by the time it walks until the
// shot lands), holds while the indicator settles and lets go; then waits for the next unit.
class SlingBot {
 public:
  // True in a slingshot scene: then BeforeFrame plays it.
  static bool Plays(const engine::World& world);
  void BeforeFrame(engine::World& world);

 private:
  enum class Phase { WaitLoaded, Aim, Release };
  Phase phase_ = Phase::WaitLoaded;
  int frames_ = 0;
  float fingerX_ = 0, fingerY_ = 0;
};

}  // namespace app
