/*
 * Keeps a shop button in step with the player's gold and level, and plays its three animations.
 * SetCost, SetLevel and the GoldChanged event all end in CheckLevelAndGold, which alone decides
 * whether the button is enabled and whether the shine runs. DoEffect is separate: it restarts the
 * bump and the flash without touching price or level. The routines advance by the world's frame
 * time and check their references again after each wait.
 */
#include "game/grid/UpgradeWidget.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/core/LevelEvents.h"
#include "game/core/TempSaveLoad.h"
#include "game/settings/SoundControll.h"

namespace {
void Show(const engine::Ref<engine::GameObject>& go, bool on) {
  if (engine::GameObject* g = go.Get()) g->SetActive(on);
}
}  // namespace

void UpgradeWidget::OnEnable() {
  // Both listeners capture this, so OnDisable has to remove them through the same two handles.
  _goldSub = LevelEvents::GoldChanged.Subscribe([this] { CheckLevelAndGold(); });
  _soundSub = Clicked.Subscribe([this] { WeaponSoundClick(); });
}

void UpgradeWidget::OnDisable() {
  LevelEvents::GoldChanged.Unsubscribe(_goldSub);
  Clicked.Unsubscribe(_soundSub);
}

void UpgradeWidget::Click() {
  if (Clicked.Count() > 0) Clicked.Invoke();
}

void UpgradeWidget::SetCost(int cost) {
  currentCost = cost;
  if (engine::Text* t = coinText.Get()) t->SetText(std::to_string(cost));
  CheckLevelAndGold();
}

void UpgradeWidget::SetLevel(int level, int newMaxLevel) {
  // Zero or a negative maximum means "keep the one already set".
  if (newMaxLevel > 0) maxLevel = newMaxLevel;
  if (engine::Text* t = levelText.Get()) t->SetText("LEVEL " + std::to_string(level));
  currentLevel = level;
  CheckLevelAndGold();
}

void UpgradeWidget::CheckLevelAndGold() {
  const bool canLevel = currentLevel < maxLevel;
  // The swap to the top-level look goes one way: a later level below the maximum does not undo it.
  if (!canLevel) {
    for (auto& go : deactivateOnMax) Show(go, false);
    for (auto& go : activateOnMax) Show(go, true);
  }
  // Gold equal to the price is enough: with a cost of 50, 50 gold enables the button and 49 does
  // not. At level 5 of 5 it stays disabled whatever the gold.
  const bool enabled = canLevel && TempSaveLoad::Gold() >= currentCost;
  if (engine::Button* b = button.Get()) b->SetInteractable(enabled);
  Show(messageGO, enabled);
  if (isBuyImposterButton && CanUpdate) {
    Show(adsMessage, !enabled);
    for (auto& go : objToHideMessage) Show(go, enabled);
  }
  // Stopping can catch the shine halfway across, so it is put back at x1. Starting is guarded by
  // IsRunning because this method runs on every gold change and would otherwise restart the sweep
  // each time.
  if (!enabled) {
    if (_blink.IsRunning()) StopRoutine(_blink);
    _blink = {};
    SetBlinkX(x1);
  } else if (!_blink.IsRunning() && GetGameObject().ActiveInHierarchy()) {
    _blink = StartRoutine(BlinkAnimationRoutine());
  }
}

void UpgradeWidget::WeaponSoundClick() {
  if (!isUpgradeWeaponButton || !CanUpdate) return;
  Pelmora::SoundControll::PlaySound(SOUND_TYPE::WEAPON_UPGRADE);
}

void UpgradeWidget::ReturnText() {
  for (auto& go : objToHideMessage) Show(go, true);
  if (engine::Button* b = button.Get()) b->SetDisabledSprite(disableTexture);
}

void UpgradeWidget::DoEffect() {
  if (engine::ParticleSystem* p = particleSystem.Get()) p->Play();
  // A second purchase during the animation replaces the running routine; two at once would write
  // the same scale and colour.
  if (_flash.IsRunning()) StopRoutine(_flash);
  _flash = StartRoutine(FlashAnimationRoutine());
  if (_bump.IsRunning()) StopRoutine(_bump);
  _bump = StartRoutine(AnimationRoutine());
}

void UpgradeWidget::SetBlinkX(float x) {
  if (engine::RectTransform* rt = blinkRT.Get()) rt->SetAnchoredPosition({x, 0.0f});
}

engine::Routine UpgradeWidget::BlinkAnimationRoutine() {
  for (;;) {
    SetBlinkX(x1);
    float t = 0.0f;
    while (t < time12) {
      // Linear sweep: with the defaults, 0.3 s into the 0.6 s gives -200 + 400 * 0.5 = 0, the
      // middle.
      SetBlinkX(x1 + (x2 - x1) * t / time12);
      co_await engine::NextFrame{};
      t += GetWorld().GetTime().deltaTime;
    }
    SetBlinkX(x1);
    co_await engine::WaitSeconds{delay};
  }
}

engine::Routine UpgradeWidget::AnimationRoutine() {
  engine::Transform* rt = myRT.Get();
  if (!rt) co_return;
  // Shrinks in the first half and grows back in the second. With sizeD 0.1 and duration 0.3 the
  // scale goes from 1 to 0.9 at 0.15 s, then returns to 1.
  const float half = duration * 0.5f;
  for (float t = 0.0f; t < half; t += GetWorld().GetTime().deltaTime) {
    // The object may be destroyed while the routine waits for a frame, which leaves rt dangling;
    // the reference tells.
    if (!myRT) co_return;
    rt->SetLocalScale(engine::Vec3(1.0f + ((1.0f - sizeD) - 1.0f) * t / half));
    co_await engine::NextFrame{};
  }
  for (float t = 0.0f; t < half; t += GetWorld().GetTime().deltaTime) {
    if (!myRT) co_return;
    rt->SetLocalScale(engine::Vec3((1.0f - sizeD) + sizeD * t / half));
    co_await engine::NextFrame{};
  }
  if (myRT) rt->SetLocalScale(engine::Vec3(1.0f));
}

engine::Routine UpgradeWidget::FlashAnimationRoutine() {
  engine::RectTransform* rt = flashRT.Get();
  engine::Image* image = flashImage.Get();
  if (!rt || !image) co_return;
  image->SetColor({1, 1, 1, 1});
  rt->GetTransform().SetLocalScale(engine::Vec3(1.0f));
  rt->GetGameObject().SetActive(true);
  for (float t = 0.0f; t < duration; t += GetWorld().GetTime().deltaTime) {
    if (!flashRT || !flashImage) co_return;
    // k runs from 0 to 1: halfway, the defaults give an alpha of 0.5 and a scale of 1.15.
    const float k = t / duration;
    image->SetColor({1, 1, 1, 1.0f - k});
    rt->GetTransform().SetLocalScale(engine::Vec3(1.0f + (size2 - 1.0f) * k));
    co_await engine::NextFrame{};
  }
  if (flashRT) rt->GetGameObject().SetActive(false);
}
