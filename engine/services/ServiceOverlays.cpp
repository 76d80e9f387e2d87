/*
 * Draws the simulated ad and the developers' log as quads and labels appended to the frame's UI,
 * and turns pointer releases into calls on the ad network while an ad shows. Positions have y
 * growing upwards, and sizes scale with the shorter screen side, where 720 gives a unit of 1.
 * AdOverlay draws and tests its close control through the same CloseRect, so the two cannot drift
 * apart.
 */
#include "engine/services/ServiceOverlays.h"

#include <algorithm>
#include <cmath>

#include "engine/input/InputState.h"
#include "engine/services/DevLog.h"
#include "engine/services/SimulatedAdNetwork.h"

namespace engine {

namespace {

UiDraw Quad(const Rect& r, Color color) {
  UiDraw d;
  d.kind = UiDraw::Kind::Quad;
  d.corners = {Vec2(r.x, r.y), Vec2(r.XMax(), r.y), Vec2(r.XMax(), r.YMax()), Vec2(r.x, r.YMax())};
  d.color = color;
  return d;
}

UiDraw Label(const Rect& r, std::string_view text, float size, Color color, int alignX = 1) {
  UiDraw d = Quad(r, color);
  d.kind = UiDraw::Kind::Text;
  d.text = text;
  d.fontSize = size;
  d.alignX = alignX;
  return d;
}

}  // namespace

Rect AdOverlay::CloseRect(Vec2 screen) {
  // On a 720 by 1280 screen the side is 86.4 and the corner lies at 612, 1172, which leaves a
  // margin of a quarter side. On a 300 wide screen 12% would be 36, so the minimum of 48 applies.
  const float side = std::max(48.0f, std::min(screen.x, screen.y) * 0.12f);
  return {screen.x - side * 1.25f, screen.y - side * 1.25f, side, side};
}

std::string AdOverlay::Countdown(double remainingSeconds) {
  if (remainingSeconds <= 0) return "Ad";
  // Rounding up keeps the text from reading 0 while time is left: 11.2 shows as 12 and 0.3 as 1.
  return "Ad ends in " + std::to_string(static_cast<int>(std::ceil(remainingSeconds))) + " s";
}

void AdOverlay::Collect(const SimulatedAdNetwork& ads, RenderFrame& frame) {
  const SimulatedAdNetwork::Showing* ad = ads.Current();
  if (!ad) return;
  const Vec2 s = frame.screenSize;
  screen_ = s;
  const float unit = std::min(s.x, s.y) / 720.0f;
  // The label takes its text as a view, so the strings are members and remain after Collect
  // returns.
  title_ = ad->kind == AdKind::Rewarded ? "REWARDED AD" : "AD";
  countdown_ = Countdown(ad->Remaining());
  if (ad->kind == AdKind::Rewarded)
    countdown_ += ad->rewarded ? " - reward earned" : " - watch to the end for the reward";
  frame.ui.push_back(Quad({0, 0, s.x, s.y}, Color{0.08f, 0.08f, 0.12f, 0.96f}));
  frame.ui.push_back(Label({0, s.y * 0.5f, s.x, 120 * unit}, title_, 72 * unit, Color::White()));
  frame.ui.push_back(Label({0, s.y * 0.5f - 90 * unit, s.x, 60 * unit}, countdown_, 30 * unit,
                           Color{0.8f, 0.8f, 0.85f, 1.0f}));
  // the bar of the ad's progress
  const float share = ad->duration > 0 ? static_cast<float>(std::min(1.0, ad->elapsed / ad->duration)) : 1.0f;
  frame.ui.push_back(Quad({0, 0, s.x * share, 12 * unit}, Color{0.95f, 0.75f, 0.2f, 1.0f}));
  if (ad->CanClose()) {
    const Rect c = CloseRect(s);
    frame.ui.push_back(Quad(c, Color{1, 1, 1, 0.9f}));
    frame.ui.push_back(Label(c, "X", c.height * 0.6f, Color{0.1f, 0.1f, 0.1f, 1.0f}));
  }
}

bool AdOverlay::HandlePointer(SimulatedAdNetwork& ads, InputState& input) {
  const SimulatedAdNetwork::Showing* ad = ads.Current();
  // the press and release are read from the held state: the flags the game would see are cleared
  const bool released = held_ && !input.pointerHeld;
  held_ = input.pointerHeld;
  if (!ad) {
    // Dropping the press here means that a release on an ad's very first frame, from a press made
    // in the game, is no click on the ad.
    held_ = false;
    return false;
  }
  if (released) {
    if (CloseRect(input.screenSize).Contains(input.pointerPosition))
      ads.Close();  // refused until the close control shows
    else
      ads.Click();
  }
  input.pointerDown = input.pointerUp = input.pointerHeld = false;
  return true;
}

void DevLogOverlay::Collect(const DevLog& log, RenderFrame& frame) {
  texts_.clear();
  if (!log.Visible()) return;
  const auto& lines = log.Lines();
  // With 200 lines stored, the first one shown is index 184.
  const size_t first = lines.size() > kShownLines ? lines.size() - kShownLines : 0;
  // The texts are complete before a label takes a view of one, as a growing vector could move the
  // strings.
  for (size_t i = first; i < lines.size(); ++i) texts_.push_back(lines[i].Text());
  if (texts_.empty()) texts_.push_back("(no lines yet)");
  const Vec2 s = frame.screenSize;
  const float unit = std::min(s.x, s.y) / 720.0f;
  const float lineHeight = 30 * unit;
  const float height = lineHeight * static_cast<float>(kShownLines) + 16 * unit;
  frame.ui.push_back(Quad({0, s.y - height, s.x, height}, Color{0, 0, 0, 0.75f}));
  for (size_t i = 0; i < texts_.size(); ++i) {
    // Without log lines, texts_ holds only the placeholder and there is no line to take a colour
    // from.
    const Color c = lines.empty() ? Color{0.7f, 0.7f, 0.7f, 1.0f} : lines[first + i].color;
    // The oldest shown line is at the top and each later one sits a line height lower.
    const float y = s.y - 8 * unit - lineHeight * static_cast<float>(i + 1);
    frame.ui.push_back(Label({12 * unit, y, s.x - 24 * unit, lineHeight}, texts_[i], 22 * unit, c, 0));
  }
}

}  // namespace engine
