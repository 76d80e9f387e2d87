/*
 * Holds only the look of a separator: Describe registers four settings under fixed names, and
 * const getters hand them out. No lifecycle method is overridden.
 */
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"
#include "engine/ui/Text.h"

// A labelled separator in the scene tree; editing tools read its look, nothing runs.
class Spliter : public engine::Behaviour {
 public:
  engine::Color textColor = engine::Color::White();
  engine::Color backgroundColor = engine::Color(0, 0, 0, 1);
  engine::TextAnchor textAlignment = engine::TextAnchor::MiddleCenter;
  bool extend = false;

  template <class F>
  static void Describe(F& f) {
    // Each name is paired with its member here, so a new setting needs its own line to be
    // described.
    f.Field("textColor", &Spliter::textColor);
    f.Field("backgroundColor", &Spliter::backgroundColor);
    f.Field("textAlignment", &Spliter::textAlignment);
    f.Field("extend", &Spliter::extend);
  }

  // Both colours are returned by reference to the member, so the result is valid only while this
  // component exists.
  const engine::Color& TextColor() const { return textColor; }
  const engine::Color& BackgroundColor() const { return backgroundColor; }
  engine::TextAnchor TextAlignment() const { return textAlignment; }
  bool Extend() const { return extend; }
};
