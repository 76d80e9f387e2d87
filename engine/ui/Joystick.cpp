/*
 * Turns a held pointer into a stick direction. A press marks the stick held, may move the
 * background under the finger and then runs OnDrag, which measures the finger in the background's
 * own units, stores the input and moves the handle. Release or disabling clears the input and
 * recentres the handle.
 */
#include "engine/ui/Joystick.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/CanvasGroup.h"

namespace engine {

bool Joystick::TakesInput() const {
  return IsActiveAndEnabled() && CanvasGroup::AllowsInteraction(GetGameObject());
}

void Joystick::ShowBackground(bool show) {
  if (type_ == JoystickType::Fixed || !hideWhenReleased_) return;
  if (RectTransform* bg = background_.Get()) bg->GetGameObject().SetActive(show);
}

void Joystick::Start() {
  ShowBackground(false);
}

void Joystick::OnPointerDown(PointerEventData& e) {
  if (!TakesInput()) return;
  held_ = true;
  e.useDragThreshold = false;
  RectTransform* bg = background_.Get();
  if (bg && type_ != JoystickType::Fixed) {
    // centre the background under the finger
    const Affine2 m = bg->LocalToScreen();
    const Vec2 center = m.Point(bg->GetRect().Center());
    // Shifts the pivot by the centre's distance to the finger, so the pivot need not be at the
    // centre.
    bg->SetScreenPosition(bg->ScreenPosition() + (e.position - center));
    ShowBackground(true);
  }
  OnDrag(e);
}

void Joystick::OnDrag(PointerEventData& e) {
  if (!held_ || !TakesInput()) return;
  RectTransform* bg = background_.Get();
  if (!bg) return;
  const Affine2 toScreen = bg->LocalToScreen();
  Affine2 fromScreen;
  if (!toScreen.Inverse(fromScreen)) return;
  const Rect r = bg->GetRect();
  const Vec2 radius = r.Size() * 0.5f;
  if (radius.x <= 0.0f || radius.y <= 0.0f) return;
  // With a half size of (100, 50), a finger 50 units right of the centre and 25 above it gives
  // (0.5, 0.5).
  Vec2 in = (fromScreen.Point(e.position) - r.Center()) / radius;
  if (axes_ == AxisOptions::Horizontal) in.y = 0.0f;
  if (axes_ == AxisOptions::Vertical) in.x = 0.0f;
  const float length = glm::length(in);
  if (length <= deadZone_) {
    in = Vec2(0.0f);
  } else if (length > 1.0f) {
    const Vec2 dir = in / length;
    // With moveThreshold 1, a length of 1.5 along x and a half width of 100, the background shifts
    // 50 units, mapped to pixels.
    if (type_ == JoystickType::Dynamic && length > moveThreshold_) {
      // the background follows the finger so it stays moveThreshold away from its centre
      const Vec2 shift = toScreen.Vector(dir * (length - moveThreshold_) * radius);
      bg->SetScreenPosition(bg->ScreenPosition() + shift);
    }
    in = dir;
  }
  input_ = in;
  if (RectTransform* handle = handle_.Get()) handle->SetAnchoredPosition(in * radius * handleRange_);
}

// Does not ask TakesInput, so a release resets the stick even if its canvas group stopped
// interaction meanwhile.
void Joystick::OnPointerUp(PointerEventData&) {
  Reset();
  ShowBackground(false);
}

void Joystick::Reset() {
  held_ = false;
  input_ = Vec2(0.0f);
  if (RectTransform* handle = handle_.Get()) handle->SetAnchoredPosition(Vec2(0.0f));
}

void Joystick::OnDisable() {
  Reset();
}

}  // namespace engine
