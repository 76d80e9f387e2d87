#pragma once

enum class EaseType { easeNone = 0, easeInOutSine = 1, easeOutBounce = 2, easeOutElastic = 3 };

// The easing curves of the engine's tweens, by the game's names. Inputs are not clamped.
class EasingsHelper {
 public:
  static float EaseValue(float x, EaseType ease);
  static float easeInOutSine(float x);
  static float easeOutBounce(float x);
  static float easeOutElastic(float x);
};
