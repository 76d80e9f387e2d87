#pragma once

#include <algorithm>
#include <array>

#include "engine/scene/Behaviour.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"

namespace engine {

enum class JoystickType {
  Fixed,     // the background stays where it is
  Floating,  // the background jumps to where the finger goes down
  Dynamic,   // floating, and the background follows a finger that pulls past moveThreshold
};
enum class AxisOptions { Both, Horizontal, Vertical };

template <class E>
struct EnumNames;
template <>
struct EnumNames<JoystickType> {
  static constexpr std::array<const char*, 3> names{"Fixed", "Floating", "Dynamic"};
};
template <>
struct EnumNames<AxisOptions> {
  static constexpr std::array<const char*, 3> names{"Both", "Horizontal", "Vertical"};
};

// An on-screen stick. Put it on the element that takes the touches (with a raycast-target graphic: the
// background itself for a fixed stick, a larger area for a floating one). The background's rectangle is
// the stick's reach: a finger at its edge gives 1. The handle (a child of the background anchored at its
// centre) follows the finger up to handleRange times the background's half size.
//
// Horizontal() and Vertical() are each -1..1 with the length of (h, v) at most 1; inputs shorter than
// the dead zone count as 0. Both return to 0 when the finger lifts.
class Joystick final : public Behaviour,
                       public PointerDownHandler,
                       public PointerUpHandler,
                       public DragHandler {
 public:
  float Horizontal() const { return input_.x; }
  float Vertical() const { return input_.y; }
  Vec2 Direction() const { return input_; }
  bool IsHeld() const { return held_; }

  JoystickType Type() const { return type_; }
  void SetType(JoystickType t) { type_ = t; }
  AxisOptions Axes() const { return axes_; }
  void SetAxes(AxisOptions a) { axes_ = a; }
  float HandleRange() const { return handleRange_; }
  void SetHandleRange(float r) { handleRange_ = std::max(r, 0.0f); }
  float DeadZone() const { return deadZone_; }
  void SetDeadZone(float d) { deadZone_ = std::max(d, 0.0f); }
  float MoveThreshold() const { return moveThreshold_; }
  void SetMoveThreshold(float t) { moveThreshold_ = std::max(t, 0.0f); }
  // Floating and dynamic sticks may hide the background while no finger is down.
  bool HideWhenReleased() const { return hideWhenReleased_; }
  void SetHideWhenReleased(bool v) { hideWhenReleased_ = v; }

  RectTransform* Background() const { return background_.Get(); }
  void SetBackground(RectTransform* r) { background_ = r; }
  RectTransform* Handle() const { return handle_.Get(); }
  void SetHandle(RectTransform* r) { handle_ = r; }

  void OnPointerDown(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void Start() override;
  void OnDisable() override;

  template <class F>
  static void Describe(F& f) {
    f.Field("joystickType", &Joystick::type_);
    f.Field("axisOptions", &Joystick::axes_);
    f.Field("handleRange", &Joystick::handleRange_);
    f.Field("deadZone", &Joystick::deadZone_);
    f.Field("moveThreshold", &Joystick::moveThreshold_);
    f.Field("hideWhenReleased", &Joystick::hideWhenReleased_);
    f.Field("background", &Joystick::background_);
    f.Field("handle", &Joystick::handle_);
  }

 private:
  bool TakesInput() const;
  void Reset();
  void ShowBackground(bool show);

  JoystickType type_ = JoystickType::Fixed;
  AxisOptions axes_ = AxisOptions::Both;
  float handleRange_ = 1.0f;
  float deadZone_ = 0.0f;
  float moveThreshold_ = 1.0f;
  bool hideWhenReleased_ = false;
  Ref<RectTransform> background_;
  Ref<RectTransform> handle_;
  Vec2 input_{0.0f};
  bool held_ = false;
};

}  // namespace engine
