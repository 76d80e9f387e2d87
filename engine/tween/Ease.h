#pragma once

#include <array>

namespace engine {

// Easing kinds of tweens. Each maps progress 0..1 to an eased progress with f(0) = 0 and f(1) = 1;
// the Back and Elastic kinds overshoot in between.
enum class Ease {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InBack,
  OutBack,
  InOutBack,
  InElastic,
  OutElastic,
  InOutElastic,
  InBounce,
  OutBounce,
  InOutBounce,
};

inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;

// The eased progress at t; t is clamped to 0..1.
float Evaluate(Ease ease, float t);
// The curve's formula at t as it stands, without clamping t or pinning the ends (an Elastic curve is
// then not exactly 1 at t = 1).
float EvaluateUnclamped(Ease ease, float t);

template <class E>
struct EnumNames;

// Data files name eases by these names ("OutQuad").
template <>
struct EnumNames<Ease> {
  static constexpr std::array<const char*, kEaseCount> names{
      "Linear",    "InSine",     "OutSine",    "InOutSine", "InQuad",    "OutQuad",    "InOutQuad",
      "InCubic",   "OutCubic",   "InOutCubic", "InQuart",   "OutQuart",  "InOutQuart", "InQuint",
      "OutQuint",  "InOutQuint", "InExpo",     "OutExpo",   "InOutExpo", "InCirc",     "OutCirc",
      "InOutCirc", "InBack",     "OutBack",    "InOutBack", "InElastic", "OutElastic", "InOutElastic",
      "InBounce",  "OutBounce",  "InOutBounce"};
};

}  // namespace engine
