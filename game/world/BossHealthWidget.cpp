/*
 * Feeds boss health to a label and a slider, and keeps the bar over the boss. The position is
 * projected in LateUpdate, after Update has levelled the rotation; every reference is optional.
 */
#include "game/world/BossHealthWidget.h"

#include <string>

#include "engine/scene/GameObject.h"

void BossHealthWidget::SetMax(int value) {
  GetGameObject().SetActive(true);
  // The maximum goes in before the value, so that the value is set against the new range.
  if (slider) slider->SetMaxValue(static_cast<float>(value));
  if (text) text->SetText(std::to_string(value));
  if (slider) slider->SetValue(static_cast<float>(value));
}

void BossHealthWidget::UpdateValue(int current) {
  if (text) text->SetText(std::to_string(current));
  if (slider) slider->SetValue(static_cast<float>(current));
}

void BossHealthWidget::Update() {
  engine::Transform& t = GetTransform();
  const engine::Vec3 e = t.EulerAngles();
  t.SetEulerAngles({e.x, 0.0f, e.z});
}

void BossHealthWidget::LateUpdate() {
  if (!follower) return;
  engine::Camera* cam = camera ? camera.Get() : engine::Camera::Main(GetWorld());
  if (!cam) return;
  const engine::Vec3 screen = cam->WorldToScreenPoint(GetTransform().Position());
  // A point behind the camera has no usable screen position, so the canvas is hidden instead of
  // moved.
  const bool inFront = screen.z > 0.0f;
  if (canvas && canvas->Enabled() != inFront) canvas->SetEnabled(inFront);
  if (inFront) follower->SetScreenPosition({screen.x, screen.y});
}
