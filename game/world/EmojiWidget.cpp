/*
 * Show sets the picture and starts Bubble, which runs the rest of the widget's life: grow, hold,
 * shrink, destroy. Follow moves the outer anchor after the unit while SetBody scales and shifts
 * the inner shell, so the two motions stay independent.
 */
#include "game/world/EmojiWidget.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/world/EmojiManager.h"

void EmojiWidget::Show(const std::string& picture, engine::Transform* followT) {
  if (emojiImage) emojiImage->SetSprite(picture);
  _followT = followT;
  StartRoutine(Bubble());
}

bool EmojiWidget::Follow(float k) {
  engine::Transform* target = _followT.Get();
  if (!target) return false;
  if (parentRT) {
    const engine::Vec2 at = EmojiManager::GetCharacterPositionUI(target);
    const engine::Vec2 p = parentRT->AnchoredPosition();
    parentRT->SetAnchoredPosition(p + (at - p) * engine::math::Clamp01(k));
  }
  return true;
}

void EmojiWidget::SetBody(float scale, float k) {
  if (!shellRT) return;
  shellRT->SetLocalScale(engine::Vec3(scale));
  const engine::Vec3 p = positionHidden + (positionShown - positionHidden) * engine::math::Clamp01(k);
  shellRT->SetAnchoredPosition({p.x, p.y});
}

engine::Routine EmojiWidget::Bubble() {
  auto smooth = [this] { return positionSmooth * GetWorld().GetTime().deltaTime; };
  auto frame = [this] { return GetWorld().GetTime().deltaTime; };
  SetBody(0.0f, 0.0f);
  // A share of 1 puts the bubble right on the unit before it is made visible; later frames close
  // only part of the distance.
  bool following = Follow(1.0f);
  if (parentRT) parentRT->GetGameObject().SetActive(true);
  // The three loops share the following flag: once it is false the remaining phases are skipped
  // and control falls through to the cleanup without waiting another frame.
  for (float t = 0.0f; following && t < durationShowHide; t += frame()) {
    // With durationShowHide 0.2 and 0.05 seconds gone, k is 0.25: a quarter of full size and a
    // quarter of the way to the shown position.
    const float k = t / durationShowHide;
    SetBody(k, k);
    following = Follow(smooth());
    if (following) co_await engine::NextFrame{};
  }
  if (following) SetBody(1.0f, 1.0f);
  for (float t = 0.0f; following && t < duration; t += frame()) {
    following = Follow(smooth());
    if (following) co_await engine::NextFrame{};
  }
  for (float t = 0.0f; following && t < durationShowHide; t += frame()) {
    const float k = 1.0f - t / durationShowHide;
    SetBody(k, k);
    following = Follow(smooth());
    if (following) co_await engine::NextFrame{};
  }
  SetBody(0.0f, 0.0f);
  if (parentRT) parentRT->GetGameObject().SetActive(false);
  GetWorld().Destroy(&GetGameObject());
}
