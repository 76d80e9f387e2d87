#pragma once

#include <optional>

#include "engine/core/ClassState.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Object.h"
#include "engine/ui/PointerEvents.h"

namespace engine {
class Camera;
}

// A swipe and drag detector for the interface element it sits on (an element with a raycast-target
// graphic covering the area to watch). The first one created registers as Instance.
class InputSystem : public engine::Behaviour,
                    public engine::PointerDownHandler,
                    public engine::PointerUpHandler,
                    public engine::DragHandler {
 public:
  enum class SwipeDirection { Up = 0, Down = 1, Right = 2, Left = 3 };

  // The registered instance; a destroyed one counts as none.
  static InputSystem* Instance() { return _instance.Get(); }

  engine::Event<> OnTouch;                   // the pointer went down on this element
  engine::Event<> OnRelease;                 // the pointer went up
  engine::Event<SwipeDirection> OnSwipe;     // after a release that moved more along one axis
  engine::Event<engine::Vec2> OnDragAction;  // pointer movement since the last drag event, pixels

  engine::Ref<engine::Camera> _mainCamera;  // taken on the first frame
  engine::Vec3 _startTouchPosition{0.0f};   // world points of the press and the release
  engine::Vec3 _endTouchPosition{0.0f};

  // The swipe of a movement: along the axis of the larger magnitude, none when both are equal.
  static std::optional<SwipeDirection> SwipeOf(const engine::Vec3& d);

  template <class F>
  static void Describe(F&) {}

  void Awake() override;
  void Start() override;
  void OnPointerDown(engine::PointerEventData& e) override;
  void OnPointerUp(engine::PointerEventData& e) override;
  void OnDrag(engine::PointerEventData& e) override;

 private:
  // The world point under a screen point at the camera's near-clip distance (the screen point itself
  // while there is no camera).
  engine::Vec3 WorldPoint(engine::Vec2 screen) const;

  static inline engine::Ref<InputSystem> _instance;
  static void ResetClassState() { _instance = nullptr; }
  ENGINE_CLASS_STATE(InputSystem, &InputSystem::ResetClassState, nullptr);
};
