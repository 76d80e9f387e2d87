/*
 * Pushes progress into an optional image and an optional label, either as a fraction or as a
 * current/count pair.
 */
#include "game/ui/generic/ProgressBar.h"

#include "game/util/TextFormat.h"

namespace Dravik::UI {

void ProgressBar::SetProgress(float progress) {
  if (engine::Image* b = bar.Get()) b->SetFillAmount(progress);
  // The fraction is scaled to a percentage: 0.25 fills a quarter and, with the default format,
  // reads "25 %".
  if (engine::Text* t = text.Get()) t->SetText(FormatText(format, {FloatText(progress * 100.0f)}));
}

void ProgressBar::SetProgress(int current, int count) {
  if (count <= 0) return;
  if (engine::Image* b = bar.Get()) b->SetFillAmount(static_cast<float>(current) / static_cast<float>(count));
  if (engine::Text* t = text.Get())
    t->SetText(FormatText(format, {std::to_string(current), std::to_string(count)}));
}

}  // namespace Dravik::UI
