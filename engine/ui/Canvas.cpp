/*
 * Works out how many screen pixels a canvas unit covers, and registers the canvas with its world's
 * UiSystem while it is enabled. ScaleFactor takes the screen size and the reference resolution,
 * and ComputeScaleFactor blends or picks between their width and height ratios. SizeAt then
 * divides the screen by that factor.
 */
#include "engine/ui/Canvas.h"

#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/scene/Project.h"
#include "engine/scene/World.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiRoles.h"
#include "engine/ui/UiSystem.h"

namespace engine {

float Canvas::ComputeScaleFactor(Vec2 screen, Vec2 reference, ScreenMatchMode mode, float match) {
  // An empty screen or reference would lead to a division by zero or the logarithm of zero.
  if (reference.x <= 0.0f || reference.y <= 0.0f || screen.x <= 0.0f || screen.y <= 0.0f) return 1.0f;
  const float sx = screen.x / reference.x;
  const float sy = screen.y / reference.y;
  switch (mode) {
    case ScreenMatchMode::MatchWidthOrHeight: {
      const float m = math::Clamp01(match);
      // Blending logarithms lets opposite ratios cancel: 2 and 0.5 at match 0.5 give 2^0 = 1,
      // where a plain average would give 1.25.
      return std::exp2(math::LerpUnclamped(std::log2(sx), std::log2(sy), m));
    }
    case ScreenMatchMode::Expand:
      return std::min(sx, sy);
    case ScreenMatchMode::Shrink:
      return std::max(sx, sy);
  }
  return 1.0f;
}

Vec2 Canvas::ReferenceResolution() const {
  if (referenceResolution_.x > 0.0f && referenceResolution_.y > 0.0f) return referenceResolution_;
  return GetWorld().GetProject().ReferenceResolution();
}

float Canvas::ScaleFactor() const {
  if (scaleMode_ == CanvasScaleMode::ConstantPixelSize) return constantScale_ > 0.0f ? constantScale_ : 1.0f;
  // the layout asks every frame; the logarithms are worked out again only for other inputs
  const Vec2 screen = GetWorld().Input().screenSize;
  const Vec2 reference = ReferenceResolution();
  ScaleMemo& m = scaleMemo_;
  if (!m.valid || m.screen != screen || m.reference != reference || m.mode != matchMode_ ||
      m.match != match_) {
    m = {true,       screen, reference,
         matchMode_, match_, ComputeScaleFactor(screen, reference, matchMode_, match_)};
  }
  return m.scale;
}

Vec2 Canvas::SizeAt(float scaleFactor) const {
  return GetWorld().Input().screenSize / scaleFactor;
}

bool Canvas::IsRootCanvas() const {
  const Transform* p = GetTransform().Parent();
  return !p || !FindUiComponent<RectTransform>(p->GetGameObject(), Component::kUiRectTransform);
}

RectTransform* Canvas::GetRectTransform() const {
  return FindUiComponent<RectTransform>(GetGameObject(), Component::kUiRectTransform);
}

void Canvas::Awake() {
  if (!GetRectTransform()) GetGameObject().AddComponent<RectTransform>();
}

void Canvas::OnEnable() {
  World& world = GetWorld();
  UiSystem::Of(world).AddCanvas(*this);
  // Called for its side effect: Of adds the event system if the world has none.
  EventSystem::Of(world);  // pointer events reach every canvas
  registeredIn_ = &world;
}

void Canvas::OnDisable() {
  if (!registeredIn_) return;
  if (auto* ui = registeredIn_->GetSystem<UiSystem>()) ui->RemoveCanvas(*this);
  registeredIn_ = nullptr;
}

// Covers destruction without a disable first; after one, registeredIn_ is null and nothing
// happens.
Canvas::~Canvas() {
  OnDisable();
}

}  // namespace engine
