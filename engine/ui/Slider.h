#pragma once

#include <array>

#include "engine/scene/Object.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

template <class E>
struct EnumNames;
template <>
struct EnumNames<SliderDirection> {
  static constexpr std::array<const char*, 4> names{"LeftToRight", "RightToLeft", "BottomToTop",
                                                    "TopToBottom"};
};

// A value between a minimum and a maximum, shown by a fill rectangle (its anchors span the filled part
// of its parent) and a handle (anchored at the value's place in its parent). The pointer sets the value
// where it presses or drags inside the handle's parent (or the fill's parent, or the slider itself).
class Slider final : public Selectable, public DragHandler {
 public:
  float MinValue() const { return min_; }
  float MaxValue() const { return max_; }
  // Changing a bound keeps the value inside (raising onValueChanged when that moves it).
  void SetMinValue(float v);
  void SetMaxValue(float v);
  bool WholeNumbers() const { return wholeNumbers_; }
  void SetWholeNumbers(bool v);

  float Value() const { return value_; }
  // Clamped to the bounds and rounded when whole numbers; raises onValueChanged when it changes.
  void SetValue(float v) { Set(v, true); }
  void SetValueWithoutNotify(float v) { Set(v, false); }
  // The value as 0..1 between the bounds.
  float NormalizedValue() const;
  void SetNormalizedValue(float t);

  SliderDirection Direction() const { return direction_; }
  void SetDirection(SliderDirection d);
  RectTransform* FillRect() const { return fillRect_.Get(); }
  void SetFillRect(RectTransform* r);
  RectTransform* HandleRect() const { return handleRect_.Get(); }
  void SetHandleRect(RectTransform* r);

  UiEvent<float>& OnValueChanged() { return onValueChanged_; }

  void OnPointerDown(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void Awake() override;
  void OnEnable() override;

  template <class F>
  static void Describe(F& f) {
    Selectable::Describe(f);
    f.Field("minValue", &Slider::min_);
    f.Field("maxValue", &Slider::max_);
    f.Field("wholeNumbers", &Slider::wholeNumbers_);
    f.Field("value", &Slider::value_);
    f.Field("direction", &Slider::direction_);
    f.Field("fillRect", &Slider::fillRect_);
    f.Field("handleRect", &Slider::handleRect_);
    f.Field("onValueChanged", &Slider::onValueChanged_);
  }

 private:
  float Clamped(float v) const;
  void Set(float v, bool notify);
  void UpdateVisuals();
  void SetFromPointer(Vec2 screen);

  float min_ = 0.0f;
  float max_ = 1.0f;
  bool wholeNumbers_ = false;
  float value_ = 0.0f;
  SliderDirection direction_ = SliderDirection::LeftToRight;
  Ref<RectTransform> fillRect_;
  Ref<RectTransform> handleRect_;
  UiEvent<float> onValueChanged_;
};

}  // namespace engine
