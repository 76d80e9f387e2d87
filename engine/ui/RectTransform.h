#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/anim/AnimationTarget.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/ui/UiGeometry.h"

namespace engine {

class Canvas;
class GameObject;
class Transform;

// The layout rectangle of an interface element, placed in its parent's rectangle.
//
// The anchors are fractions of the parent's rectangle (0,0 lower-left, 1,1 upper-right). The element's
// size is the part of the parent between its anchors plus sizeDelta, so with equal anchors sizeDelta is
// the size and with stretched anchors it is what is added to the stretched size. The pivot (fractions of
// the element's own rectangle) sits at anchoredPosition from the reference point
// lerp(anchorMin, anchorMax, pivot) of the parent's rectangle. Units are canvas units: pixels of the
// canvas's reference resolution (see Canvas).
//
// How it combines with the object's Transform: the RectTransform holds the layout (anchors, pivot,
// position, size); the Transform holds the element's local scale and its rotation about z, both applied
// about the pivot, and they pass on to the children as in 3D. The layout writes the pivot's position
// into the Transform's local x and y (z is kept), and the root canvas's Transform takes the canvas
// scale, so an element's world position is its pivot in screen pixels. Transform positions of interface
// elements are therefore derived: move an element with SetAnchoredPosition or SetScreenPosition.
//
// Every query (GetRect, ScreenRect, ...) is computed from the current values of the element and its
// parents, so it is right at once after a change.
class RectTransform final : public Component, public AnimationTarget {
 public:
  RectTransform() { AddUiRole(kUiRectTransform); }
  Vec2 AnchorMin() const { return anchorMin_; }
  Vec2 AnchorMax() const { return anchorMax_; }
  void SetAnchorMin(Vec2 v);
  void SetAnchorMax(Vec2 v);
  void SetAnchors(Vec2 min, Vec2 max);
  Vec2 Pivot() const { return pivot_; }
  void SetPivot(Vec2 v);
  Vec2 AnchoredPosition() const { return anchoredPosition_; }
  void SetAnchoredPosition(Vec2 v);
  Vec2 SizeDelta() const { return sizeDelta_; }
  void SetSizeDelta(Vec2 v);

  // The element's size in its own units (before its Transform scale).
  Vec2 Size() const { return GetRect().Size(); }
  float Width() const { return GetRect().width; }
  float Height() const { return GetRect().height; }
  // The Transform's local scale, written as a move of this element alone (as the setters above are):
  // a layout after such writes walks only the element's subtree (UiSystem::NoteMoved).
  void SetLocalScale(const Vec3& scale);

  // Sets sizeDelta so that the size becomes this, keeping the anchors.
  void SetSize(Vec2 size);
  void SetSizeWithCurrentAnchors(int axis, float size);  // axis 0 = width, 1 = height

  // The rectangle in the element's own units, relative to its pivot.
  Rect GetRect() const;
  // Maps the element's own units (relative to its pivot) to screen pixels.
  Affine2 LocalToScreen() const;
  // The rectangle's corners in screen pixels: lower-left, lower-right, upper-right, upper-left.
  std::array<Vec2, 4> ScreenCorners() const;
  // The axis-aligned bounds of the rectangle in screen pixels.
  Rect ScreenRect() const;
  // The pivot in screen pixels; setting it moves the element (through anchoredPosition).
  Vec2 ScreenPosition() const;
  void SetScreenPosition(Vec2 pixels);
  // A screen point in the element's own units (relative to its pivot); false when the element is
  // scaled to nothing.
  bool ScreenPointToLocal(Vec2 screen, Vec2& local) const;
  bool ContainsScreenPoint(Vec2 screen) const;

  // The root canvas this element belongs to, or null.
  Canvas* GetCanvas() const;

  // Animation clips may drive "anchoredPosition" (2 values) and "sizeDelta" (2 values).
  bool ApplyAnimated(std::string_view property, const float* values, int count) override;

  template <class F>
  static void Describe(F& f) {
    f.Field("anchorMin", &RectTransform::anchorMin_);
    f.Field("anchorMax", &RectTransform::anchorMax_);
    f.Field("pivot", &RectTransform::pivot_);
    f.Field("anchoredPosition", &RectTransform::anchoredPosition_);
    f.Field("sizeDelta", &RectTransform::sizeDelta_);
  }

  // ---- engine use ----
  // Where the element sits in a parent rectangle: its pivot's position in the parent's units and its
  // own rectangle.
  void Place(const Rect& parentRect, Vec2& pivotPosition, Rect& rect) const;
  // Writes the pivot position into the Transform's local x, y (when it changed).
  void SyncTransform(Vec2 pivotPosition);
  // Layout of an object inside an interface tree (with or without a RectTransform): the map from its
  // own units to screen pixels and its rectangle.
  static void Resolve(const GameObject& go, Affine2& toScreen, Rect& rect);
  // The local map of an element from its pivot position and its Transform's rotation about z and scale.
  static Affine2 LocalMap(const Transform& t, Vec2 pivotPosition);
  // Set by the canvas that owns the element's object (its layout is the whole screen).
  void SetCanvasRect(Vec2 size);

 private:
  friend class UiSystem;
  void Changed();

  uint32_t placedSlot_ = 0;  // the interface's record of where it was placed (UiSystem), plus 1

  Vec2 anchorMin_{0.5f, 0.5f};
  Vec2 anchorMax_{0.5f, 0.5f};
  Vec2 pivot_{0.5f, 0.5f};
  Vec2 anchoredPosition_{0.0f, 0.0f};
  Vec2 sizeDelta_{100.0f, 100.0f};
};

}  // namespace engine
