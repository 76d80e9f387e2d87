/*
 * Shows a tier's portrait and its number out of 12. Start schedules the first picture from the
 * crowd manager's MaxTier, and each OnOpenNewTier event schedules another from the highest tier
 * among the starting units. Both paths end in Swap, which animates the change. The delayed steps
 * hold a Ref and check it, since the component may be gone by then.
 */
#include "game/grid/TierProgressUI.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/tween/TweenManager.h"
#include "game/combat/CharacterBase.h"
#include "game/combat/CharacterManager.h"
#include "game/ui/UIManager.h"

void TierProgressUI::Start() {
  _sub = UIManager::OnOpenNewTier.Subscribe([this] { UpdateCharacterSprite(); });
  _subscribed = true;
  SetCharacterSprite();
}

void TierProgressUI::OnDestroy() {
  // The flag covers a component destroyed before its Start ran, which has no subscription to
  // remove.
  if (_subscribed) UIManager::OnOpenNewTier.Unsubscribe(_sub);
  _subscribed = false;
}

int TierProgressUI::ReturnGoalTier() {
  return CharacterManager::IsInitiated() ? CharacterManager::Instance()->MaxTier() : 0;
}

// Shrinks the portrait away and grows it back with the tier's picture and number.
void TierProgressUI::Swap(int tier) {
  engine::Image* image = characterImage.Get();
  if (!image) return;
  engine::Transform& t = image->GetTransform();
  auto& tweens = GetWorld().Tweens();
  tweens.Scale(t, 0.0f, 0.25f).SetEase(engine::Ease::OutSine);
  engine::Ref<TierProgressUI> self(this);
  // The delay equals the shrink time, so the picture changes at zero scale; growing back takes
  // another 0.25 seconds, half a second in all.
  tweens.DelayedCall(0.25f, [self, tier] {
    TierProgressUI* me = self.Get();
    engine::Image* img = me ? me->characterImage.Get() : nullptr;
    if (!img) return;
    me->GetWorld().Tweens().Scale(img->GetTransform(), 1.0f, 0.25f).SetEase(engine::Ease::OutBounce);
    // A tier without a sprite keeps the old picture, but the number is still updated.
    if (tier >= 0 && tier < static_cast<int>(me->characterSprites.size()))
      img->SetSprite(me->characterSprites[static_cast<size_t>(tier)]);
    if (engine::Text* text = me->currentNumberText.Get()) text->SetText(std::to_string(tier) + "/12");
  });
}

void TierProgressUI::SetCharacterSprite() {
  engine::Ref<TierProgressUI> self(this);
  GetWorld().Tweens().DelayedCall(0.15f, [self] {
    if (!self) return;
    const int g = ReturnGoalTier();
    engine::Log::Info(std::to_string(g) + "MaxTier");
    self->Swap(g);
  });
}

void TierProgressUI::UpdateCharacterSprite() {
  engine::Ref<TierProgressUI> self(this);
  GetWorld().Tweens().DelayedCall(1.5f, [self] {
    if (!self || !CharacterManager::IsInitiated()) return;
    int g = 0;
    // Empty slots are skipped, and with no units at all the tier stays 0.
    for (const auto& ref : CharacterManager::Instance()->playersOnStart)
      if (const CharacterBase* unit = ref.Get()) g = std::max(g, unit->Tier());
    // The last sprite's tier and anything above it leave the portrait unchanged: with 13 sprites,
    // 11 still animates and 12 returns.
    if (g >= static_cast<int>(self->characterSprites.size()) - 1) return;
    self->Swap(g);
  });
}
