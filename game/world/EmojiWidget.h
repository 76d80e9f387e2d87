#pragma once

#include <string>

#include "engine/core/Math.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Behaviour.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

// One emoji bubble over a unit: pops in, holds, pops out while following the unit on the screen, then
// removes itself; at once when the unit disappears.
class EmojiWidget : public engine::Behaviour {
 public:
  engine::Ref<engine::RectTransform> parentRT;
  engine::Ref<engine::RectTransform> shellRT;
  float duration = 1.0f;
  float durationShowHide = 0.2f;
  float positionSmooth = 10.0f;
  engine::Vec3 positionHidden{0.0f};
  engine::Vec3 positionShown{0.0f};
  engine::Ref<engine::Image> emojiImage;

  template <class F>
  static void Describe(F& f) {
    f.Field("parentRT", &EmojiWidget::parentRT);
    f.Field("shellRT", &EmojiWidget::shellRT);
    f.Field("duration", &EmojiWidget::duration);
    f.Field("durationShowHide", &EmojiWidget::durationShowHide);
    f.Field("positionSmooth", &EmojiWidget::positionSmooth);
    f.Field("positionHidden", &EmojiWidget::positionHidden);
    f.Field("positionShown", &EmojiWidget::positionShown);
    f.Field("emojiImage", &EmojiWidget::emojiImage);
  }

  void Show(const std::string& picture, engine::Transform* followT);

 private:
  engine::Routine Bubble();
  // Moves the anchor towards the followed unit by k; false once the unit is gone.
  bool Follow(float k);
  void SetBody(float scale, float k);

  engine::Ref<engine::Transform> _followT;
};
