#pragma once

#include <string>
#include <vector>

#include "engine/render/RenderFrame.h"
#include "engine/ui/UiGeometry.h"

namespace engine {

class DevLog;
class SimulatedAdNetwork;
struct InputState;

// The simulated ad on screen in the window: a full-screen panel with the ad's kind, a countdown of the
// seconds left and, once the network allows it, a close control in the upper-right corner. While an
// ad shows, the pointer belongs to the overlay: a click on the close control closes the ad (a rewarded
// ad closed before its end gives no reward), a click elsewhere is a click on the ad.
class AdOverlay {
 public:
  // Appends the overlay's draws (nothing without an ad on screen).
  void Collect(const SimulatedAdNetwork& ads, RenderFrame& frame);
  // Takes the frame's pointer while an ad shows; true when it did (the game then sees no pointer).
  bool HandlePointer(SimulatedAdNetwork& ads, InputState& input);
  // The close control's rectangle for a screen of that size.
  static Rect CloseRect(Vec2 screen);
  // The countdown text: "Ad ends in 12 s", or "Ad" once the ad has run to its end.
  static std::string Countdown(double remainingSeconds);

 private:
  std::string title_, countdown_;
  Vec2 screen_{720.0f, 1280.0f};
  bool held_ = false;
};

// The developers' log window (F9 in the window): the latest lines of the DevLog with their category,
// each in its colour, on a dark panel over the top of the screen.
class DevLogOverlay {
 public:
  static constexpr size_t kShownLines = 16;
  void Collect(const DevLog& log, RenderFrame& frame);
  const std::vector<std::string>& ShownTexts() const { return texts_; }

 private:
  std::vector<std::string> texts_;
};

}  // namespace engine
