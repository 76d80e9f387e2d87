/*
 * Static event calls pass a unit and a picture list to the registered manager, which creates one
 * EmojiWidget per accepted request and leaves it to run itself. A shared time stamp spaces the
 * bubbles out, and two flags let the fight and finish events through once each.
 * GetCharacterPositionUI serves the other direction: a running widget asks it where its unit is on
 * the canvas.
 */
#include "game/world/EmojiManager.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/world/EmojiWidget.h"

namespace {
EmojiManager* Registered() {
  return EmojiManager::IsInitiated() ? EmojiManager::Instance() : nullptr;
}
}  // namespace

void EmojiManager::TryShowEmoji(engine::Transform* followT, const std::vector<std::string>& pictures) {
  const auto now = static_cast<float>(GetWorld().GetTime().time);
  // The comparison is strict: with a delay of 0.5 and the last bubble at 10.0, a request at 10.5
  // is still refused.
  if (!(lastEmojiTime < now - minEmojiDelay)) return;
  const engine::Template* tmpl = emojiTemplate.Get();
  if (!followT || !tmpl || pictures.empty()) return;
  wasInitialized = true;
  // The gap starts before the bubble exists, so a template without an EmojiWidget uses it up too.
  lastEmojiTime = now;
  engine::GameObject* go = GetWorld().Instantiate(*tmpl, canvasRT ? &canvasRT->GetTransform() : nullptr);
  EmojiWidget* widget = go ? go->GetComponent<EmojiWidget>() : nullptr;
  if (!widget) {
    if (go) GetWorld().Destroy(go);
    return;
  }
  const int i = GetWorld().GetRandom().Range(0, static_cast<int>(pictures.size()));
  widget->Show(pictures[static_cast<size_t>(i)], followT);
}

void EmojiManager::OnPlayerRescue(engine::Transform* followT) {
  if (EmojiManager* m = Registered()) m->TryShowEmoji(followT, m->rescueSprites);
}
void EmojiManager::OnPlayerDeath(engine::Transform* followT) {
  if (EmojiManager* m = Registered()) m->TryShowEmoji(followT, m->deathSprites);
}
void EmojiManager::OnPlayerReachFight(engine::Transform* followT) {
  EmojiManager* m = Registered();
  if (!m || m->wasReachFight) return;
  // Set before the request is tried, so a bubble refused by the gap is not shown on a later call.
  m->wasReachFight = true;
  m->TryShowEmoji(followT, m->reachFightSprites);
}
void EmojiManager::OnPlayerReachFinish(engine::Transform* followT) {
  EmojiManager* m = Registered();
  if (!m || m->wasReachFinish) return;
  m->wasReachFinish = true;
  m->TryShowEmoji(followT, m->reachFinishSprites);
}

engine::Vec2 EmojiManager::GetCharacterPositionUI(engine::Transform* followT) {
  EmojiManager* m = Registered();
  if (!m || !followT) return engine::Vec2(0.0f);
  engine::Camera* camera = m->cam ? m->cam.Get() : engine::Camera::Main(m->GetWorld());
  if (!camera) return engine::Vec2(0.0f);
  const engine::Vec3 p = camera->WorldToScreenPoint(followT->Position());
  const engine::Vec2 screen = camera->PixelSize();
  const engine::Vec2 canvas = m->canvasRT ? m->canvasRT->Size() : screen;
  if (screen.x <= 0.0f || screen.y <= 0.0f) return engine::Vec2(0.0f);
  // Pixel 540 on a screen 1080 wide becomes 360 on a canvas 720 wide.
  return {p.x / screen.x * canvas.x, p.y / screen.y * canvas.y};
}
