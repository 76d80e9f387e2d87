#pragma once

#include <cstdint>

namespace engine {

// Game time of a world. Scaled time drives frames, fixed steps, routines, delayed calls and tweens.
struct Time {
  float deltaTime = 0;          // scaled length of the current frame (inside a fixed step: the step)
  float unscaledDeltaTime = 0;  // real length of the current frame
  double time = 0;              // scaled time since the world started
  double unscaledTime = 0;
  double fixedTime = 0;  // scaled time of the last fixed step
  float fixedDeltaTime = 0.02f;
  float timeScale = 1;
  float maximumDeltaTime = 0.3333333f;  // longest frame the fixed steps catch up with
  int64_t frameCount = 0;
  double sceneLoadTime = 0;  // time when the last single scene load finished
  int targetFrameRate = 60;
  bool inFixedStep = false;

  double TimeSinceLevelLoad() const { return time - sceneLoadTime; }
};

}  // namespace engine
