#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Math.h"

namespace engine {

// The input of one frame. The window, a bot, a test or a replay fill it the same way before the
// frame runs; everything in the game reads it from here.
struct InputState {
  Vec2 pointerPosition{0.0f};  // pixels, origin lower-left
  bool pointerDown = false;    // went down this frame
  bool pointerHeld = false;    // is down (also in the frame it went down)
  bool pointerUp = false;      // went up this frame
  Vec2 screenSize{720.0f, 1280.0f};
  Vec3 rotationRate{0.0f};  // gyroscope, radians per second; zero without one
  bool hasGyroscope = false;
  bool gyroscopeEnabled = false;  // switched on by the game; the device fills rotationRate only then

  // Keyboard text of this frame, for the focused text field: characters typed (UTF-8), presses of the
  // erase key and of the enter key.
  std::string textInput;
  int backspaces = 0;
  bool submit = false;

  // Moves the pointer and sets the held state; derives down/up from the previous frame's state.
  void SetPointer(Vec2 position, bool held) {
    pointerPosition = position;
    pointerDown = held && !pointerHeld;
    pointerUp = !held && pointerHeld;
    pointerHeld = held;
  }
  // Clears the one-frame flags (after a frame ran).
  void EndFrame() {
    pointerDown = false;
    pointerUp = false;
    textInput.clear();
    backspaces = 0;
    submit = false;
  }
};

}  // namespace engine
