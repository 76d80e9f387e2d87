#pragma once

#include "engine/core/Math.h"

namespace engine {

class GameObject;

// What a pointer event handler is told. Positions are screen pixels with the origin lower-left. The
// object pointers are valid during the call.
struct PointerEventData {
  Vec2 position{0.0f};            // the pointer now
  Vec2 delta{0.0f};               // its movement since the previous frame
  Vec2 pressPosition{0.0f};       // where it went down
  GameObject* hovered = nullptr;  // the element under the pointer (the graphic that was hit)
  GameObject* pressed = nullptr;  // the element that took the press (null before it went down)
  GameObject* dragged = nullptr;  // the element that takes the drag
  bool dragging = false;          // a drag has begun
  // A press handler may clear this so drags begin with the first movement (joysticks, sliders); by
  // default a drag begins once the pointer moved EventSystem::DragThreshold() pixels from the press.
  bool useDragThreshold = true;
};

// Handler interfaces. The event system sends each event to the first component, on the element under
// the pointer or its parents, that implements the interface (and is active and enabled).

// The pointer went down over the element.
class PointerDownHandler {
 public:
  virtual ~PointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& e) = 0;
};

// The pointer went up after it went down over the element (wherever it is now).
class PointerUpHandler {
 public:
  virtual ~PointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& e) = 0;
};

// The pointer went down and up over the same element (a drag that another element took cancels it).
class PointerClickHandler {
 public:
  virtual ~PointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& e) = 0;
};

// The pointer moves while it is held after going down over the element.
class DragHandler {
 public:
  virtual ~DragHandler() = default;
  virtual void OnBeginDrag(PointerEventData&) {}
  virtual void OnDrag(PointerEventData& e) = 0;
  virtual void OnEndDrag(PointerEventData&) {}
};

}  // namespace engine
