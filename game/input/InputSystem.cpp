/*
 * Turns pointer events on one element into touch, release, swipe and drag events. A press stores
 * its world point, and the release subtracts it from its own to find the swipe.
 */
#include "game/input/InputSystem.h"

#include <cmath>

#include "engine/render/Camera.h"

// (3, -1) gives Right and (-1, -3) gives Down; (2, 2) and a plain tap with no movement give none.
// z is ignored.
std::optional<InputSystem::SwipeDirection> InputSystem::SwipeOf(const engine::Vec3& d) {
  const float ax = std::abs(d.x);
  const float ay = std::abs(d.y);
  if (ax > ay) {
    if (d.x > 0) return SwipeDirection::Right;
    if (d.x < 0) return SwipeDirection::Left;
  } else if (ax < ay) {
    if (d.y > 0) return SwipeDirection::Up;
    if (d.y < 0) return SwipeDirection::Down;
  }
  return std::nullopt;
}

void InputSystem::Awake() {
  if (!_instance) _instance = this;
}

void InputSystem::Start() {
  // the main camera of the scene, the one the generic level loop also takes as its MainCamera
  _mainCamera = engine::Camera::Main(GetWorld());
}

engine::Vec3 InputSystem::WorldPoint(engine::Vec2 screen) const {
  engine::Camera* camera = _mainCamera.Get();
  if (!camera) return engine::Vec3(screen, 0.0f);
  return camera->ScreenToWorldPoint(engine::Vec3(screen, camera->NearClipPlane()));
}

void InputSystem::OnPointerDown(engine::PointerEventData& e) {
  OnTouch.Invoke();
  _startTouchPosition = WorldPoint(e.position);
}

void InputSystem::OnPointerUp(engine::PointerEventData& e) {
  OnRelease.Invoke();
  _endTouchPosition = WorldPoint(e.position);
  // OnRelease has already been raised, so its listeners run before those of OnSwipe.
  const auto swipe = SwipeOf(_endTouchPosition - _startTouchPosition);
  if (swipe && OnSwipe.Count() > 0) OnSwipe.Invoke(*swipe);
}

void InputSystem::OnDrag(engine::PointerEventData& e) {
  OnDragAction.Invoke(e.delta);
}
