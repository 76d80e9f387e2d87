#pragma once

#include <array>

#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"

namespace engine {

class RectTransform;

enum class CanvasScaleMode {
  ScaleWithScreenSize,  // scaled from the reference resolution (see ScreenMatchMode)
  ConstantPixelSize,    // a fixed scale factor
};
enum class ScreenMatchMode {
  MatchWidthOrHeight,  // a blend between keeping the reference width (0) and the reference height (1)
  Expand,              // the whole reference area stays on screen (the canvas grows on one axis)
  Shrink,              // the reference area fills the screen (the canvas is cut on one axis)
};

template <class E>
struct EnumNames;
template <>
struct EnumNames<CanvasScaleMode> {
  static constexpr std::array<const char*, 2> names{"ScaleWithScreenSize", "ConstantPixelSize"};
};
template <>
struct EnumNames<ScreenMatchMode> {
  static constexpr std::array<const char*, 3> names{"MatchWidthOrHeight", "Expand", "Shrink"};
};

// The root of an interface tree, drawn over the scene in screen space. Its rectangle is the whole
// screen; the elements below it are laid out in canvas units, which are screen pixels divided by the
// scale factor.
//
// Scale factor with ScaleWithScreenSize, for a screen (w, h) and a reference resolution (rw, rh) (the
// project's 720x1280 unless set here):
//   MatchWidthOrHeight: 2 ^ lerp(log2(w / rw), log2(h / rh), match). match 0 keeps the reference width
//                       across the screen, 1 keeps the reference height; the default 0.5 splits the
//                       difference, as portrait games usually do.
//   Expand: min(w / rw, h / rh).   Shrink: max(w / rw, h / rh).
// On a 720x1280 screen the scale is 1 in every mode. Canvases draw in order of sort order (equal orders
// in the order they were enabled); later ones are on top and take the pointer first.
//
// A Canvas whose parent is itself an interface element is laid out as part of the outer canvas; with
// overrideSorting it draws its subtree at its own sort order (a pop-up over every other canvas).
class Canvas final : public Behaviour {
 public:
  Canvas() { AddUiRole(kUiCanvas); }
  int SortOrder() const { return sortOrder_; }
  void SetSortOrder(int order) { sortOrder_ = order; }
  bool OverrideSorting() const { return overrideSorting_; }
  void SetOverrideSorting(bool on) { overrideSorting_ = on; }
  CanvasScaleMode ScaleMode() const { return scaleMode_; }
  void SetScaleMode(CanvasScaleMode m) { scaleMode_ = m; }
  ScreenMatchMode MatchMode() const { return matchMode_; }
  void SetMatchMode(ScreenMatchMode m) { matchMode_ = m; }
  float MatchWidthOrHeight() const { return match_; }
  void SetMatchWidthOrHeight(float m) { match_ = math::Clamp01(m); }
  // The reference resolution in use (the project's unless one is set here).
  Vec2 ReferenceResolution() const;
  void SetReferenceResolution(Vec2 r) { referenceResolution_ = r; }
  // The scale factor of ConstantPixelSize.
  void SetConstantScaleFactor(float s) { constantScale_ = s; }

  // Screen pixels per canvas unit for the current screen.
  float ScaleFactor() const;
  // The canvas's size in canvas units (the screen size divided by the scale factor).
  Vec2 Size() const { return SizeAt(ScaleFactor()); }
  // The same for a scale factor already worked out.
  Vec2 SizeAt(float scaleFactor) const;
  // Whether this canvas is the root of its interface tree (its parent is no interface element).
  bool IsRootCanvas() const;
  RectTransform* GetRectTransform() const;

  static float ComputeScaleFactor(Vec2 screen, Vec2 reference, ScreenMatchMode mode, float match);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  ~Canvas() override;

  template <class F>
  static void Describe(F& f) {
    f.Field("sortOrder", &Canvas::sortOrder_);
    f.Field("overrideSorting", &Canvas::overrideSorting_);
    f.Field("scaleMode", &Canvas::scaleMode_);
    f.Field("screenMatchMode", &Canvas::matchMode_);
    f.Field("matchWidthOrHeight", &Canvas::match_);
    f.Field("referenceResolution", &Canvas::referenceResolution_);
    f.Field("scaleFactor", &Canvas::constantScale_);
  }

 private:
  int sortOrder_ = 0;
  bool overrideSorting_ = false;  // of a nested canvas
  CanvasScaleMode scaleMode_ = CanvasScaleMode::ScaleWithScreenSize;
  ScreenMatchMode matchMode_ = ScreenMatchMode::MatchWidthOrHeight;
  float match_ = 0.5f;
  Vec2 referenceResolution_{0.0f, 0.0f};  // zero: the project's
  float constantScale_ = 1.0f;
  World* registeredIn_ = nullptr;
  // the last scale factor of ScaleWithScreenSize and what it was worked out from
  struct ScaleMemo {
    bool valid = false;
    Vec2 screen{0.0f};
    Vec2 reference{0.0f};
    ScreenMatchMode mode = ScreenMatchMode::MatchWidthOrHeight;
    float match = 0.0f;
    float scale = 1.0f;
  };
  mutable ScaleMemo scaleMemo_;
};

}  // namespace engine
