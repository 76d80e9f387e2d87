#pragma once

#include "engine/scene/Object.h"
#include "engine/scene/World.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

class Component;
class Graphic;
class Selectable;

// Sends the pointer to the interface. At the start of every frame (after the input was filled) it lays
// out the canvases, finds the topmost raycast target under the pointer (UiSystem) and delivers, to the
// first handler found on that element or its parents:
//   - pointer down when the pointer went down; that element becomes the pressed one;
//   - begin drag, drag (each frame the held pointer moved) and end drag (at release) to the drag
//     handler found at the press, once the pointer moved DragThreshold() pixels (or at once when the
//     press handler cleared useDragThreshold);
//   - pointer up, at release, to the up handler of the pressed element;
//   - click, at release, when the click handler under the pointer is the one found at the press and no
//     other element took a drag.
// A press and a release in the same frame give down, then up and click. The event system also gives
// the keyboard focus to one control (text fields take it when clicked; a press elsewhere ends it).
class EventSystem final : public WorldSystem {
 public:
  static constexpr SystemOrder kOrder = SystemOrder::UiEvents;
  static EventSystem& Of(World& world);
  // Whether the pointer is over an interface element this frame; false for a world without interface.
  static bool IsPointerOverUi(const World& world);

  explicit EventSystem(World& world);

  void BeginFrame(World&) override;
  // Runs the pointer logic of this frame now (BeginFrame does it).
  void Process();

  // Whether the pointer was over a raycast target at the start of this frame; game code that must ignore
  // touches on the interface asks this.
  bool IsPointerOverUi() const { return overUi_; }
  // Whether an interface element (a raycast target) is under a screen point.
  bool IsPointOverUi(Vec2 screen);
  // The element under the pointer at the start of the frame, and the one holding the press.
  GameObject* HoveredObject() const { return hovered_.Get(); }
  GameObject* PressedObject() const { return pressed_.Get(); }
  bool IsDragging() const { return dragging_; }

  float DragThreshold() const { return dragThreshold_; }
  void SetDragThreshold(float pixels) { dragThreshold_ = pixels; }

  // Keyboard focus.
  Selectable* Selected() const;
  void SetSelected(Selectable* s);
  // Whether a text field has the focus (the window then turns on text input).
  bool WantsTextInput() const;

 private:
  void Fill(PointerEventData& e) const;
  void Release(PointerEventData& e);

  World& world_;
  float dragThreshold_ = 10.0f;
  bool overUi_ = false;
  bool dragging_ = false;
  bool useDragThreshold_ = true;
  bool clickEligible_ = false;
  bool pressActive_ = false;
  Vec2 lastPosition_{0.0f};
  Vec2 pressPosition_{0.0f};
  Ref<GameObject> hovered_;
  Ref<GameObject> pressed_;      // the element that took the press
  Ref<Component> clickHandler_;  // found at the press
  Ref<Component> dragHandler_;   // found at the press
  Ref<Selectable> selected_;
};

}  // namespace engine
