// The window's pointer: window coordinates to pixels, and taps that fall between two frames.

#if defined(MC_HAS_WINDOW)

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/InputState.h"
#include "engine/window/PointerTracker.h"

namespace {

using engine::InputState;
using engine::PointerTracker;
using engine::Vec2;

TEST(PointerTracker, WindowPointsBecomePixelsFromTheLowerLeft) {
  // a high-density screen: two framebuffer pixels per window unit
  const glm::ivec2 window{360, 640}, drawable{720, 1280};
  EXPECT_EQ(PointerTracker::WindowToPixels({0, 0}, window, drawable), Vec2(1, 1279));
  EXPECT_EQ(PointerTracker::WindowToPixels({359, 639}, window, drawable), Vec2(719, 1));
  EXPECT_EQ(PointerTracker::WindowToPixels({10, 0}, {720, 1280}, {720, 1280}), Vec2(10.5f, 1279.5f));
}

// Each frame: the events before it ('p' press, 'r' release, 'm' move, 'f' the window loses the focus), then
// what the frame sees
// ("D" down, "H" held, "U" up, "-" nothing).
struct Script {
  const char* name;
  std::vector<std::pair<std::string, std::string>> frames;
};

std::string Seen(const InputState& in) {
  if (in.pointerDown) return "D";
  if (in.pointerUp) return "U";
  return in.pointerHeld ? "H" : "-";
}

TEST(PointerTracker, EveryPressAndReleaseGetsItsOwnFrame) {
  const Script scripts[] = {
      {"hold", {{"p", "D"}, {"m", "H"}, {"", "H"}, {"r", "U"}, {"", "-"}}},
      {"tap between two frames", {{"pr", "D"}, {"", "U"}, {"", "-"}}},
      {"release and press again between two frames", {{"p", "D"}, {"rp", "U"}, {"", "D"}, {"r", "U"}}},
      {"double tap between two frames", {{"prpr", "D"}, {"", "U"}, {"", "D"}, {"", "U"}, {"", "-"}}},
      {"repeated press", {{"pp", "D"}, {"p", "H"}, {"rr", "U"}}},
      // the release happened outside the window: the click that brings the focus back is a click
      {"focus lost while held, then a click", {{"p", "D"}, {"f", "U"}, {"p", "D"}, {"r", "U"}}},
      {"focus lost right after a press", {{"pf", "D"}, {"", "U"}, {"p", "D"}}},
      {"focus lost while nothing is held", {{"f", "-"}, {"p", "D"}}},
  };
  for (const Script& s : scripts) {
    PointerTracker tracker;
    InputState input;
    int frame = 0;
    for (const auto& [events, expected] : s.frames) {
      tracker.BeginFrame();
      float x = 0;
      for (char e : events) {
        const Vec2 at(x += 10, 20);
        if (e == 'p') tracker.Press(at);
        if (e == 'r') tracker.Release(at);
        if (e == 'm') tracker.Move(at);
        if (e == 'f') tracker.LoseFocus();
      }
      tracker.Apply(input);
      EXPECT_EQ(Seen(input), expected) << s.name << ", frame " << frame;
      input.EndFrame();
      ++frame;
    }
  }
}

TEST(PointerTracker, AWaitingReleaseHappensWhereThePointerLeft) {
  PointerTracker tracker;
  InputState input;
  tracker.BeginFrame();
  tracker.Press({5, 5});
  tracker.Release({50, 60});
  tracker.Apply(input);
  EXPECT_EQ(input.pointerPosition, Vec2(5, 5));
  input.EndFrame();
  tracker.BeginFrame();
  tracker.Apply(input);
  EXPECT_TRUE(input.pointerUp);
  EXPECT_EQ(input.pointerPosition, Vec2(50, 60));
}

}  // namespace

#endif  // MC_HAS_WINDOW
