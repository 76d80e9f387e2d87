/*
 * Keeps the current pointer state and a ring of later changes, of which BeginFrame takes one per
 * frame.
 */
#include "engine/window/PointerTracker.h"

#include "engine/input/InputState.h"

namespace engine {

Vec2 PointerTracker::WindowToPixels(Vec2 window, glm::ivec2 windowSize, glm::ivec2 drawableSize) {
  const float sx =
      windowSize.x > 0 ? static_cast<float>(drawableSize.x) / static_cast<float>(windowSize.x) : 1.0f;
  const float sy =
      windowSize.y > 0 ? static_cast<float>(drawableSize.y) / static_cast<float>(windowSize.y) : 1.0f;
  // With an 800x600 window and a 1600x1200 drawable, window point (0, 0) becomes (1, 1199).
  return {(window.x + 0.5f) * sx, (static_cast<float>(windowSize.y) - window.y - 0.5f) * sy};
}

void PointerTracker::BeginFrame() {
  changedThisFrame_ = false;
  if (waiting_ == 0) return;
  current_ = queue_[first_];
  first_ = (first_ + 1) % kQueue;
  --waiting_;
  changedThisFrame_ = true;
}

void PointerTracker::Move(Vec2 pixels) {
  // A move belongs to the newest state, so earlier waiting changes keep their own positions.
  if (waiting_)
    queue_[(first_ + waiting_ - 1) % kQueue].position = pixels;
  else
    current_.position = pixels;
}

void PointerTracker::Change(bool held, Vec2 pixels) {
  if (HeldAtLast() == held) {  // nothing changes (a second button, a repeated event)
    Move(pixels);
    return;
  }
  if (!changedThisFrame_ && waiting_ == 0) {
    current_ = {held, pixels};
    changedThisFrame_ = true;
    return;
  }
  if (waiting_ == kQueue) {  // a flood of taps: drop the oldest press and release together
    // Waiting changes alternate between held and released, so dropping two keeps the alternation;
    // dropping one would put two equal states in a row.
    first_ = (first_ + 2) % kQueue;
    waiting_ -= 2;
  }
  queue_[(first_ + waiting_) % kQueue] = {held, pixels};
  ++waiting_;
}

void PointerTracker::Apply(InputState& input) const {
  input.SetPointer(current_.position, current_.held);
}

}  // namespace engine
