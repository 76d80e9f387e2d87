/*
 * Maps the game's easing names onto the engine's curves. EaseValue selects one by enum value, and
 * the named functions can also be called directly.
 */
#include "game/util/EasingsHelper.h"

#include "engine/tween/Ease.h"

float EasingsHelper::EaseValue(float x, EaseType ease) {
  switch (ease) {
    case EaseType::easeInOutSine:
      return easeInOutSine(x);
    case EaseType::easeOutBounce:
      return easeOutBounce(x);
    case EaseType::easeOutElastic:
      return easeOutElastic(x);
    // No easing leaves the switch and returns x unchanged, as does a value outside the enum.
    case EaseType::easeNone:
      break;
  }
  return x;
}

float EasingsHelper::easeInOutSine(float x) {
  return engine::EvaluateUnclamped(engine::Ease::InOutSine, x);
}

float EasingsHelper::easeOutBounce(float x) {
  return engine::EvaluateUnclamped(engine::Ease::OutBounce, x);
}

float EasingsHelper::easeOutElastic(float x) {
  return engine::EvaluateUnclamped(engine::Ease::OutElastic, x);
}
