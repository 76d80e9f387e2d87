#pragma once

#include <array>
#include <cstddef>

#include "engine/core/Math.h"

namespace engine {

struct InputState;

// Turns the pointer events that arrive between two frames (mouse or one finger) into the pointer state
// of each frame. A frame sees at most one change of the held state: when a press and its release (or a
// release and the next press) arrive between the same two frames, the second change waits for the next
// frame, so every tap shows as a down and then an up.
class PointerTracker {
 public:
  // A point in window coordinates (origin at the upper-left, window units) as framebuffer pixels with
  // the origin at the lower-left: the centre of the pixel under it.
  static Vec2 WindowToPixels(Vec2 window, glm::ivec2 windowSize, glm::ivec2 drawableSize);

  // Starts a frame: the oldest change that waited comes into effect.
  void BeginFrame();
  void Move(Vec2 pixels);
  void Press(Vec2 pixels) { Change(true, pixels); }
  void Release(Vec2 pixels) { Change(false, pixels); }
  // The window lost the focus: a held pointer is let go where it was last seen (its release may happen
  // where the window cannot see it), so the first press after the focus comes back is a press again.
  void LoseFocus() {
    if (HeldAtLast()) Release(current_.position);
  }
  // Writes the position and the held state into the frame's input (down and up follow from it).
  void Apply(InputState& input) const;

  bool Held() const { return current_.held; }
  Vec2 Position() const { return current_.position; }
  // The held state after every waiting change.
  bool HeldAtLast() const { return waiting_ ? queue_[(first_ + waiting_ - 1) % kQueue].held : current_.held; }

 private:
  struct State {
    bool held = false;
    Vec2 position{0.0f};
  };
  static constexpr size_t kQueue = 8;
  void Change(bool held, Vec2 pixels);

  State current_;
  bool changedThisFrame_ = false;
  std::array<State, kQueue> queue_{};
  size_t first_ = 0, waiting_ = 0;
};

}  // namespace engine
