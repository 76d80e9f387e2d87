/*
 * Works out how much room a label needs, and how far its font must shrink to fit, from the world's
 * text measurer. Nothing is cached, so each call measures the current text and font settings.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <string_view>

#include "engine/scene/World.h"
#include "engine/ui/UiSystem.h"

namespace engine {

float Text::PreferredWidth() const {
  const TextMeasurer& m = UiSystem::Of(GetWorld()).Measurer();
  const std::string_view all(text_);
  float widest = 0.0f;
  size_t start = 0;
  // Runs at least once, so empty text is measured as one empty line; a trailing '\n' likewise adds
  // an empty last line.
  while (true) {
    const size_t end = all.find('\n', start);
    const std::string_view line = all.substr(start, end == std::string_view::npos ? all.npos : end - start);
    widest = std::max(widest, m.LineWidth(line, font_, fontStyle_, fontSize_));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return widest;
}

float Text::PreferredHeight() const {
  if (text_.empty()) return 0.0f;
  const TextMeasurer& m = UiSystem::Of(GetWorld()).Measurer();
  const auto lines = static_cast<float>(1 + std::count(text_.begin(), text_.end(), '\n'));
  const float h = m.LineHeight(font_, fontStyle_, fontSize_);
  // Spacing applies only between lines: three lines of height 20 at spacing 1.5 need 20 + 2 * 20 *
  // 1.5 = 80.
  return h + (lines - 1.0f) * h * lineSpacing_;
}

float Text::FittedFontSize(float rectWidth) const {
  if (!bestFit_ || rectWidth <= 0.0f) return fontSize_;
  const float need = PreferredWidth();
  // Relies on width growing in proportion to font size: size 20 needing 200 in a width of 150
  // becomes 15.
  return need > rectWidth ? fontSize_ * rectWidth / need : fontSize_;
}

}  // namespace engine
