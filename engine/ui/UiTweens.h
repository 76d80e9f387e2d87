#pragma once

#include "engine/core/Math.h"
#include "engine/tween/Tween.h"

namespace engine {

class CanvasGroup;
class Graphic;
class Image;
class RectTransform;
class TweenManager;

// Tweens of interface values. Each is tied to its component: it ends quietly when the component is
// destroyed, and TweenManager::Kill(component) reaches it.
Tween TweenAnchoredPosition(TweenManager& tweens, RectTransform& rect, Vec2 to, float duration);
Tween TweenSizeDelta(TweenManager& tweens, RectTransform& rect, Vec2 to, float duration);
Tween TweenColor(TweenManager& tweens, Graphic& graphic, const Color& to, float duration);
// Opacity of one graphic, or of everything under a canvas group.
Tween TweenFade(TweenManager& tweens, Graphic& graphic, float alpha, float duration);
Tween TweenFade(TweenManager& tweens, CanvasGroup& group, float alpha, float duration);
Tween TweenFillAmount(TweenManager& tweens, Image& image, float to, float duration);
// The rectangle's local scale, as TweenManager::Scale of its transform (tied to the transform, with the
// same values), written through RectTransform::SetLocalScale: the interface lays out again only the
// scaled element's subtree instead of the whole screen.
Tween TweenLocalScale(TweenManager& tweens, RectTransform& rect, const Vec3& to, float duration);

}  // namespace engine
