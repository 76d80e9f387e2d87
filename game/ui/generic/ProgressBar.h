#pragma once

#include <string>

#include "engine/scene/Behaviour.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Dravik::UI {

// A filled bar with a text: "{0} %" with the percentage, or a format with current and count.
class ProgressBar : public engine::Behaviour {
 public:
  engine::Ref<engine::Image> bar;
  engine::Ref<engine::Text> text;
  std::string format = "{0} %";

  template <class F>
  static void Describe(F& f) {
    f.Field("bar", &ProgressBar::bar);
    f.Field("text", &ProgressBar::text);
    f.Field("format", &ProgressBar::format);
  }

  void Reset() { SetProgress(0.0f); }
  void SetProgress(float progress);
  // count must be above 0; otherwise nothing changes.
  void SetProgress(int current, int count);
};

}  // namespace Dravik::UI
