/*
 * Steps a world frame by frame until a game time limit is reached or a hook returns false, then
 * reports frames, game time and wall time. A false from beforeFrame ends the run before that frame
 * is stepped or counted, one from afterFrame only afterwards.
 */
#include "app/MainLoop.h"

#include <chrono>
#include <thread>

#include "engine/scene/World.h"

namespace app {

LoopResult RunLoop(engine::World& world, const LoopOptions& options) {
  using Clock = std::chrono::steady_clock;
  LoopResult result;
  const auto start = Clock::now();
  const double startGame = world.GetTime().time;
  auto last = start;
  for (;;) {
    // A limit of 0 or less means none. The 1e-9 absorbs rounding in the summed time, which could
    // otherwise cost an extra frame.
    if (options.maxGameSeconds > 0 && world.GetTime().time - startGame >= options.maxGameSeconds - 1e-9)
      break;
    if (options.beforeFrame && !options.beforeFrame(world)) break;
    float dt = options.frameSeconds;
    if (options.realTime) {
      const int fps = world.GetTime().targetFrameRate > 0 ? world.GetTime().targetFrameRate : 60;
      const auto frame = std::chrono::duration<double>(1.0 / fps);
      // The deadline counts from the last actual wake-up, so lost time is not caught up: at 60
      // fps, waking after 20 ms gives a dt of 0.020 and a next deadline 16.7 ms after that.
      const auto next = last + std::chrono::duration_cast<Clock::duration>(frame);
      std::this_thread::sleep_until(next);
      const auto now = Clock::now();
      dt = static_cast<float>(std::chrono::duration<double>(now - last).count());
      last = now;
    }
    world.Step(dt);
    ++result.frames;
    if (options.afterFrame && !options.afterFrame(world)) break;
  }
  result.gameSeconds = world.GetTime().time - startGame;
  result.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  return result;
}

}  // namespace app
