/*
 * Fades the black image with a tween and shows the win or lose screen when GameC reports a level
 * end. The level-end subscription is made only after GameC's init event.
 */
#include "game/ui/generic/MenuUI.h"

#include "engine/scene/World.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/UiTweens.h"
#include "game/levels/GameC.h"

void MenuUI::Awake() {
  // The first menu to wake keeps the place; a later one does not replace it.
  if (!_instance) _instance = this;
}

void MenuUI::Start() {
  onInit_ = GameC::OnInitComplite.Subscribe([this] { Init(); });
}

void MenuUI::Init() {
  onLevelEnd_ = GameC::OnLevelEnd.Subscribe([this](bool won) { OnLevelEnd(won); });
}

void MenuUI::OnDestroy() {
  GameC::OnInitComplite.Unsubscribe(onInit_);
  GameC::OnLevelEnd.Unsubscribe(onLevelEnd_);
}

void MenuUI::BlackScreenFadeIn(std::function<void()> callback) {
  Fade(1.0f, std::move(callback));
}

void MenuUI::BlackScreenFadeOut(std::function<void()> callback) {
  Fade(0.0f, std::move(callback));
}

void MenuUI::Fade(float alpha, std::function<void()> callback) {
  engine::Image* image = blackImage.Get();
  if (!image) {
    // Without an image the callback still runs, at once, so a caller waiting for the fade is not
    // stuck.
    if (callback) callback();
    return;
  }
  if (alpha > 0) image->SetRaycastTarget(true);
  engine::Ref<engine::Image> ref = image;
  engine::TweenFade(GetWorld().Tweens(), *image, alpha, FadeSeconds).OnComplete([ref, alpha, callback] {
    // Released only when the fade to clear has finished; the image may be gone by then, but the
    // callback runs either way.
    if (engine::Image* img = ref.Get(); img && alpha <= 0) img->SetRaycastTarget(false);
    if (callback) callback();
  });
}

void MenuUI::OnLevelEnd(bool playerWon) {
  if (playerWon) {
    if (WinUI* w = winUI.Get()) w->Show();
  } else if (LoseUI* l = loseUI.Get()) {
    l->Show();
  }
}
