#pragma once

#include <functional>

namespace engine {
class World;
}

namespace app {

struct LoopOptions {
  bool realTime = false;              // sleep to hold the target frame rate; otherwise as fast as possible
  float frameSeconds = 1.0f / 60.0f;  // frame time of the fast mode
  double maxGameSeconds = 0;          // 0: until stopped
  // Called before each frame to fill input (bot, replay, window); return false to stop.
  std::function<bool(engine::World&)> beforeFrame;
  // Called after each frame; return false to stop.
  std::function<bool(engine::World&)> afterFrame;
};

struct LoopResult {
  long long frames = 0;
  double gameSeconds = 0;
  double wallSeconds = 0;
};

// The headless main loop: frames in real time at the world's target frame rate, or back to back with
// a fixed frame time.
LoopResult RunLoop(engine::World& world, const LoopOptions& options);

}  // namespace app
