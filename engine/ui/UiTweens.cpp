/*
 * Each function animates one value of an interface component: it gives the TweenManager a getter,
 * a setter, the target, the duration and an owner. The setters go through the component's own
 * methods, so a tweened value takes the same path as one set by hand. The lambdas keep raw
 * pointers, so they rely on the owner, passed last, to end the tween before that object is gone.
 */
#include "engine/ui/UiTweens.h"

#include "engine/scene/Transform.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace engine {

Tween TweenAnchoredPosition(TweenManager& tweens, RectTransform& rect, Vec2 to, float duration) {
  RectTransform* r = &rect;
  return tweens.AnimateVec2([r] { return r->AnchoredPosition(); },
                            [r](const Vec2& v) { r->SetAnchoredPosition(v); }, to, duration, r);
}

Tween TweenSizeDelta(TweenManager& tweens, RectTransform& rect, Vec2 to, float duration) {
  RectTransform* r = &rect;
  return tweens.AnimateVec2([r] { return r->SizeDelta(); }, [r](const Vec2& v) { r->SetSizeDelta(v); }, to,
                            duration, r);
}

Tween TweenColor(TweenManager& tweens, Graphic& graphic, const Color& to, float duration) {
  Graphic* g = &graphic;
  return tweens.AnimateColor([g] { return g->GetColor(); }, [g](const Color& c) { g->SetColor(c); }, to,
                             duration, g);
}

Tween TweenFade(TweenManager& tweens, Graphic& graphic, float alpha, float duration) {
  Graphic* g = &graphic;
  return tweens.AnimateFloat([g] { return g->Alpha(); }, [g](float a) { g->SetAlpha(a); }, alpha, duration,
                             g);
}

Tween TweenFade(TweenManager& tweens, CanvasGroup& group, float alpha, float duration) {
  CanvasGroup* g = &group;
  return tweens.AnimateFloat([g] { return g->Alpha(); }, [g](float a) { g->SetAlpha(a); }, alpha, duration,
                             g);
}

Tween TweenFillAmount(TweenManager& tweens, Image& image, float to, float duration) {
  Image* i = &image;
  return tweens.AnimateFloat([i] { return i->FillAmount(); }, [i](float v) { i->SetFillAmount(v); }, to,
                             duration, i);
}

Tween TweenLocalScale(TweenManager& tweens, RectTransform& rect, const Vec3& to, float duration) {
  Transform* t = &rect.GetTransform();
  // The tween belongs to the transform, so the RectTransform may be destroyed while it still runs.
  // The Ref lets the setter notice that, where a raw pointer would dangle.
  Ref<RectTransform> r(&rect);
  return tweens.AnimateVec3([t] { return t->LocalScale(); },
                            [t, r](const Vec3& v) {
                              // Once the RectTransform is gone the scale goes straight to the
                              // transform, so the animation still reaches its target.
                              if (RectTransform* alive = r.Get())
                                alive->SetLocalScale(v);
                              else
                                t->SetLocalScale(v);
                            },
                            to, duration, t);
}

}  // namespace engine
