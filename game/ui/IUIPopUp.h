#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Object.h"
#include "engine/tween/Ease.h"
#include "engine/ui/RectTransform.h"

namespace Pelmora {

// Base of the pop-up windows: opening grows the window to its open scale, closing shrinks it to zero
// (the object stays active).
class IUIPopUp : public engine::Behaviour {
 public:
  engine::Ease _easeIN = engine::Ease::OutBack;
  engine::Ease _easeOut = engine::Ease::InBack;
  float _showTime = 0.3f;
  float _hideTime = 0.2f;
  engine::Ref<engine::RectTransform> _popUp;
  engine::Vec3 _scaleValue{1.0f, 1.0f, 1.0f};

  template <class F>
  static void Describe(F& f) {
    f.Field("_easeIN", &IUIPopUp::_easeIN);
    f.Field("_easeOut", &IUIPopUp::_easeOut);
    f.Field("_showTime", &IUIPopUp::_showTime);
    f.Field("_hideTime", &IUIPopUp::_hideTime);
    f.Field("_popUp", &IUIPopUp::_popUp);
    f.Field("_scaleValue", &IUIPopUp::_scaleValue);
  }

  virtual void ShowPopUp();
  virtual void HidePopUp();
};

}  // namespace Pelmora
