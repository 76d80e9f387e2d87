/*
 * Plays the opening and closing scale tweens on the world's tween manager; with no _popUp
 * assigned, both calls do nothing.
 */
#include "game/ui/IUIPopUp.h"

#include "engine/scene/World.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/UiTweens.h"

namespace Pelmora {

void IUIPopUp::ShowPopUp() {
  if (engine::RectTransform* rt = _popUp.Get())
    engine::TweenLocalScale(GetWorld().Tweens(), *rt, _scaleValue, _showTime).SetEase(_easeIN);
}

void IUIPopUp::HidePopUp() {
  if (engine::RectTransform* rt = _popUp.Get())
    engine::TweenLocalScale(GetWorld().Tweens(), *rt, engine::Vec3(0.0f), _hideTime).SetEase(_easeOut);
}

}  // namespace Pelmora
