#include "game/ui/IUIPopUp.h"

#include "engine/scene/World.h"
#include "engine/tween/TweenManager.h"

namespace Pelmora {

void IUIPopUp::ShowPopUp() {
  if (engine::RectTransform* rt = _popUp.Get())
    GetWorld().Tweens().Scale(rt->GetTransform(), _scaleValue, _showTime).SetEase(_easeIN);
}

void IUIPopUp::HidePopUp() {
  if (engine::RectTransform* rt = _popUp.Get())
    GetWorld().Tweens().Scale(rt->GetTransform(), engine::Vec3(0.0f), _hideTime).SetEase(_easeOut);
}

}  // namespace Pelmora
