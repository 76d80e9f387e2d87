#pragma once

#include "engine/render/Camera.h"
#include "engine/scene/Behaviour.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

// The health bar over the boss's head. Its object sits over the boss (a child of the boss unit) and is
// shown by SetMax; the bar itself is drawn on its own screen canvas, kept at the screen point of this
// object.
class BossHealthWidget : public engine::Behaviour {
 public:
  // The boss's health as a whole number.
  engine::Ref<engine::Text> text;
  // The bar (maximum, value).
  engine::Ref<engine::Slider> slider;
  // The canvas the bar is drawn on (switched off while this object is behind the camera) and the element
  // kept at this object's screen point; both may be empty (the bar then stays where its layout puts it).
  engine::Ref<engine::Canvas> canvas;
  engine::Ref<engine::RectTransform> follower;
  // The camera to follow with; empty: the main camera.
  engine::Ref<engine::Camera> camera;

  template <class F>
  static void Describe(F& f) {
    f.Field("text", &BossHealthWidget::text);
    f.Field("slider", &BossHealthWidget::slider);
    f.Field("canvas", &BossHealthWidget::canvas);
    f.Field("follower", &BossHealthWidget::follower);
    f.Field("camera", &BossHealthWidget::camera);
  }

  // Shows the bar at its maximum: maximum, value and label all `value`.
  void SetMax(int value);
  // The label and the bar's value become `current`.
  void UpdateValue(int current);

  // Keeps the bar facing the same way while the boss turns: world Euler angles (x, 0, z).
  void Update() override;
  // Puts the bar at this object's screen point.
  void LateUpdate() override;
};
