/*
 * Keeps a number within two bounds and shows it by moving the anchors of a fill and a handle.
 * Pointer input runs the other way: a screen point becomes a fraction of an area, then a value,
 * and goes through Set like other changes. Set is where the value is limited, the rectangles are
 * moved and listeners are told, in that order, so a listener sees the slider already updated.
 */
#include "engine/ui/Slider.h"

#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

bool Horizontal(SliderDirection d) {
  return d == SliderDirection::LeftToRight || d == SliderDirection::RightToLeft;
}
bool Reversed(SliderDirection d) {
  return d == SliderDirection::RightToLeft || d == SliderDirection::TopToBottom;
}

}  // namespace

float Slider::Clamped(float v) const {
  // Sorting the bounds lets min_ exceed max_, which makes the value fall as the fraction grows.
  const float lo = std::min(min_, max_);
  const float hi = std::max(min_, max_);
  v = math::Clamp(v, lo, hi);
  if (wholeNumbers_) v = std::round(v);
  return v;
}

void Slider::Set(float v, bool notify) {
  const float next = Clamped(v);
  if (next == value_) {
    // The bounds may have moved though the value did not: 5 in 0..10 sits at 0.5, but in 0..20 at
    // 0.25.
    UpdateVisuals();
    return;
  }
  value_ = next;
  UpdateVisuals();
  if (notify) onValueChanged_.Invoke(value_);
}

void Slider::SetMinValue(float v) {
  min_ = v;
  SetValue(value_);
}

void Slider::SetMaxValue(float v) {
  max_ = v;
  SetValue(value_);
}

void Slider::SetWholeNumbers(bool v) {
  wholeNumbers_ = v;
  SetValue(value_);
}

float Slider::NormalizedValue() const {
  // Equal bounds would divide by zero. With swapped bounds both differences change sign, so the
  // fraction stays in 0..1.
  if (max_ == min_) return 0.0f;
  return math::Clamp01((value_ - min_) / (max_ - min_));
}

void Slider::SetNormalizedValue(float t) {
  SetValue(min_ + (max_ - min_) * math::Clamp01(t));
}

void Slider::SetDirection(SliderDirection d) {
  direction_ = d;
  UpdateVisuals();
}

void Slider::SetFillRect(RectTransform* r) {
  fillRect_ = r;
  UpdateVisuals();
}

void Slider::SetHandleRect(RectTransform* r) {
  handleRect_ = r;
  UpdateVisuals();
}

// Changes anchors on the running axis only, keeping the other axis as laid out. With n = 0.25 the
// fill spans 0..0.25, or 0.75..1 when reversed, and the handle sits at 0.25 or 0.75.
void Slider::UpdateVisuals() {
  const int axis = Horizontal(direction_) ? 0 : 1;
  const bool reversed = Reversed(direction_);
  const float n = NormalizedValue();
  if (RectTransform* fill = fillRect_.Get()) {
    Vec2 lo = fill->AnchorMin(), hi = fill->AnchorMax();
    lo[axis] = reversed ? 1.0f - n : 0.0f;
    hi[axis] = reversed ? 1.0f : n;
    fill->SetAnchors(lo, hi);
  }
  if (RectTransform* handle = handleRect_.Get()) {
    Vec2 lo = handle->AnchorMin(), hi = handle->AnchorMax();
    lo[axis] = hi[axis] = reversed ? 1.0f - n : n;
    handle->SetAnchors(lo, hi);
  }
}

void Slider::SetFromPointer(Vec2 screen) {
  // the area the value runs across: the handle's parent, the fill's parent, or the slider
  const RectTransform* area = nullptr;
  // The handle is tried first; a parent without a RectTransform leaves area null, so the search
  // moves on to the fill.
  for (RectTransform* r : {handleRect_.Get(), fillRect_.Get()}) {
    if (!r) continue;
    if (const Transform* p = r->GetTransform().Parent())
      if ((area = p->GetGameObject().GetComponent<RectTransform>())) break;
  }
  if (!area) area = GetComponent<RectTransform>();
  if (!area) return;
  Vec2 local;
  if (!area->ScreenPointToLocal(screen, local)) return;
  const Rect r = area->GetRect();
  const int axis = Horizontal(direction_) ? 0 : 1;
  const float size = r.Size()[axis];
  if (size <= 0.0f) return;
  // With Min at -100 and size 200, local 50 gives 0.75, or 0.25 when reversed. Points outside the
  // area are clamped by SetNormalizedValue.
  float t = (local[axis] - r.Min()[axis]) / size;
  if (Reversed(direction_)) t = 1.0f - t;
  SetNormalizedValue(t);
}

void Slider::OnPointerDown(PointerEventData& e) {
  Selectable::OnPointerDown(e);
  if (!IsInteractable()) return;
  e.useDragThreshold = false;
  SetFromPointer(e.position);
}

void Slider::OnDrag(PointerEventData& e) {
  if (IsInteractable()) SetFromPointer(e.position);
}

void Slider::Awake() {
  // Assigned directly, so correcting the starting value raises no event; OnEnable places the
  // rectangles.
  value_ = Clamped(value_);
}

void Slider::OnEnable() {
  Selectable::OnEnable();
  UpdateVisuals();
}

}  // namespace engine
