#pragma once

#include <string_view>

#include "engine/anim/AnimationTarget.h"
#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"

namespace engine {

class RectTransform;

// Something an interface element draws (an image or a text) in its rectangle. Its colour is multiplied
// by the state tint of a control that uses it (a button's pressed colour) and by the alpha of every
// canvas group above it. A raycast target takes the pointer: it is what pointer events hit.
class Graphic : public Behaviour, public AnimationTarget {
 public:
  Graphic() { AddUiRole(kUiGraphic); }
  enum class Kind { Image, Text };
  virtual Kind GraphicKind() const = 0;

  const Color& GetColor() const { return color_; }
  void SetColor(const Color& c) {
    color_ = c;
    NoteUiChange();
  }
  float Alpha() const { return color_.a; }
  void SetAlpha(float a) {
    color_.a = a;
    NoteUiChange();
  }
  bool RaycastTarget() const { return raycastTarget_; }
  void SetRaycastTarget(bool v) {
    raycastTarget_ = v;
    NoteUiChange();
  }

  RectTransform* GetRectTransform() const;

  // Colour multiplied in by a control's state (white when none).
  const Color& StateTint() const { return stateTint_; }
  void SetStateTint(const Color& c) {
    stateTint_ = c;
    NoteUiChange();
  }

  // Animation clips may drive "opacity" (1 value: alpha) and "color" (4 values).
  bool ApplyAnimated(std::string_view property, const float* values, int count) override;
  void OnDisable() override;

  template <class F>
  static void Describe(F& f) {
    f.Field("color", &Graphic::color_);
    f.Field("raycastTarget", &Graphic::raycastTarget_);
  }

 protected:
  explicit Graphic(Color color) : color_(color) { AddUiRole(kUiGraphic); }

 private:
  Color color_;
  Color stateTint_ = Color::White();
  bool raycastTarget_ = true;
};

}  // namespace engine
