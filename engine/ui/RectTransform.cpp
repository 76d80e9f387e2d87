/*
 * Computes where interface elements lie on the screen and keeps their Transforms in step. Resolve
 * and ParentLayout call each other up the parents until a root canvas or the top of the tree, then
 * combine the maps on the way back, so a query costs more the deeper the element is. The layout
 * setters end in Changed, which writes the new pivot position to the Transform and reports the
 * move to UiSystem.
 */
#include "engine/ui/RectTransform.h"

#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRoles.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {

// A canvas is a root when its parent is missing or has no RectTransform; a canvas nested under an
// element is laid out like any other element.
bool IsRootCanvasObject(const GameObject& go, const GameObject* parent) {
  return FindUiComponent<Canvas>(go, Component::kUiCanvas) &&
         (!parent || !FindUiComponent<RectTransform>(*parent, Component::kUiRectTransform));
}

// The rectangle (in the parent's own units) and the map to screen pixels of the parent of go.
void ParentLayout(const GameObject& go, Affine2& toScreen, Rect& rect) {
  const Transform* parent = go.GetTransform().Parent();
  if (parent) {
    RectTransform::Resolve(parent->GetGameObject(), toScreen, rect);
  } else {
    // With no parent, the rectangle is the whole screen and its units are pixels.
    toScreen = Affine2();
    const Vec2 screen = go.GetWorld().Input().screenSize;
    rect = {0.0f, 0.0f, screen.x, screen.y};
  }
}

}  // namespace

void RectTransform::SetAnchorMin(Vec2 v) {
  anchorMin_ = v;
  Changed();
}
void RectTransform::SetAnchorMax(Vec2 v) {
  anchorMax_ = v;
  Changed();
}
void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
  anchorMin_ = min;
  anchorMax_ = max;
  Changed();
}
void RectTransform::SetPivot(Vec2 v) {
  pivot_ = v;
  Changed();
}
void RectTransform::SetAnchoredPosition(Vec2 v) {
  anchoredPosition_ = v;
  Changed();
}
void RectTransform::SetSizeDelta(Vec2 v) {
  sizeDelta_ = v;
  Changed();
}

void RectTransform::SetLocalScale(const Vec3& scale) {
  GameObject& go = GetGameObject();
  World& world = go.GetWorld();
  // Read before the write: equal counts afterwards mean that there is nothing to report, and
  // otherwise the pair tells NoteMoved which changes came from this move.
  const uint64_t before = world.UiChanges();
  go.GetTransform().SetLocalScale(scale);
  const uint64_t after = world.UiChanges();
  if (after == before) return;  // the same scale, or an object no layout has visited
  const Transform* parentT = go.GetTransform().Parent();
  if (IsRootCanvasObject(go, parentT ? &parentT->GetGameObject() : nullptr)) return;  // the canvas owns it
  if (UiSystem* ui = world.GetSystem<UiSystem>()) ui->NoteMoved(*this, before, after);
}

void RectTransform::SetSize(Vec2 size) {
  Affine2 m;
  Rect parent;
  ParentLayout(GetGameObject(), m, parent);
  // The inverse of the size in Place: for a parent 800 wide, anchors 0.25 and 0.75 and a wanted
  // width of 500, sizeDelta is 500 - 800 * 0.5 = 100.
  sizeDelta_ = size - parent.Size() * (anchorMax_ - anchorMin_);
  Changed();
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
  Vec2 s = Size();
  s[axis == 0 ? 0 : 1] = size;
  SetSize(s);
}

// Along x, a parent from 0 to 800, anchors 0.25 and 0.75, pivot 0.5, sizeDelta 100 and
// anchoredPosition 20 give a size of 500, a pivot at 800 * (0.25 + 0.5 * 0.5) + 20 = 420, and a
// rectangle from -250 to 250 about that pivot.
void RectTransform::Place(const Rect& parentRect, Vec2& pivotPosition, Rect& rect) const {
  const Vec2 span = anchorMax_ - anchorMin_;
  const Vec2 size = parentRect.Size() * span + sizeDelta_;
  pivotPosition = parentRect.Min() + parentRect.Size() * (anchorMin_ + span * pivot_) + anchoredPosition_;
  rect = {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

Affine2 RectTransform::LocalMap(const Transform& t, Vec2 pivotPosition) {
  const Quat& q = t.LocalRotation();
  float degrees = 0.0f;
  // A w near 1 or -1 means almost no rotation, so the angle stays exactly 0 and the trigonometry
  // is skipped. Otherwise the angle is the direction of the turned x axis.
  if (std::fabs(q.w) < 0.9999999f) {
    const Vec3 x = q * Vec3(1.0f, 0.0f, 0.0f);
    degrees = std::atan2(x.y, x.x) * kRad2Deg;
  }
  const Vec3& s = t.LocalScale();
  return Affine2::Trs(pivotPosition, degrees, {s.x, s.y});
}

void RectTransform::Resolve(const GameObject& go, Affine2& toScreen, Rect& rect) {
  const Transform* parentT = go.GetTransform().Parent();
  const GameObject* parent = parentT ? &parentT->GetGameObject() : nullptr;
  if (IsRootCanvasObject(go, parent)) {
    const Canvas* canvas = FindUiComponent<Canvas>(go, Component::kUiCanvas);
    // A root canvas ignores its parents and its own anchors: its rectangle starts at 0,0 and only
    // the scale factor leads to pixels.
    toScreen = Affine2::Scale(canvas->ScaleFactor());
    const Vec2 size = canvas->Size();
    rect = {0.0f, 0.0f, size.x, size.y};
    return;
  }
  Affine2 parentMap;
  Rect parentRect;
  ParentLayout(go, parentMap, parentRect);
  Vec2 pos;
  if (const RectTransform* rt = FindUiComponent<RectTransform>(go, Component::kUiRectTransform)) {
    rt->Place(parentRect, pos, rect);
  } else {
    // a plain object inside an interface tree: placed by its Transform, sharing the parent's rectangle
    const Vec3& lp = go.GetTransform().LocalPosition();
    pos = {lp.x, lp.y};
    // Subtracting the position keeps the rectangle over the parent's: with a parent starting at
    // -50 and a local x of 10 it starts at -60, which is -50 in the parent's units.
    rect = {parentRect.x - pos.x, parentRect.y - pos.y, parentRect.width, parentRect.height};
  }
  toScreen = parentMap * LocalMap(go.GetTransform(), pos);
}

Rect RectTransform::GetRect() const {
  Affine2 m;
  Rect r;
  Resolve(GetGameObject(), m, r);
  return r;
}

Affine2 RectTransform::LocalToScreen() const {
  Affine2 m;
  Rect r;
  Resolve(GetGameObject(), m, r);
  return m;
}

std::array<Vec2, 4> RectTransform::ScreenCorners() const {
  Affine2 m;
  Rect r;
  Resolve(GetGameObject(), m, r);
  return m.Corners(r);
}

Rect RectTransform::ScreenRect() const {
  Affine2 m;
  Rect r;
  Resolve(GetGameObject(), m, r);
  return m.Bounds(r);
}

Vec2 RectTransform::ScreenPosition() const {
  return LocalToScreen().t;
}

void RectTransform::SetScreenPosition(Vec2 pixels) {
  Affine2 parentMap, inverse;
  Rect parentRect;
  ParentLayout(GetGameObject(), parentMap, parentRect);
  if (!parentMap.Inverse(inverse)) return;
  const Vec2 target = inverse.Point(pixels);
  Vec2 pos;
  Rect r;
  Place(parentRect, pos, r);
  // Moves by the difference in the parent's units, so anchors and pivot stay as they are. Directly
  // under a canvas of scale 2, pixel 300 is unit 150; a pivot now at 120 adds 30 to
  // anchoredPosition.
  SetAnchoredPosition(anchoredPosition_ + (target - pos));
}

bool RectTransform::ScreenPointToLocal(Vec2 screen, Vec2& local) const {
  Affine2 inverse;
  if (!LocalToScreen().Inverse(inverse)) return false;
  local = inverse.Point(screen);
  return true;
}

bool RectTransform::ContainsScreenPoint(Vec2 screen) const {
  Affine2 m, inverse;
  Rect r;
  Resolve(GetGameObject(), m, r);
  // Tested in the element's own units, so a rotated element is hit on its true shape and not on
  // its screen bounds. One scaled to nothing contains no point.
  return m.Inverse(inverse) && r.Contains(inverse.Point(screen));
}

Canvas* RectTransform::GetCanvas() const {
  // Starts at the element itself and passes over nested canvases.
  for (const Transform* t = &GetTransform(); t; t = t->Parent()) {
    const Transform* p = t->Parent();
    if (IsRootCanvasObject(t->GetGameObject(), p ? &p->GetGameObject() : nullptr))
      return FindUiComponent<Canvas>(t->GetGameObject(), Component::kUiCanvas);
  }
  return nullptr;
}

bool RectTransform::ApplyAnimated(std::string_view property, const float* values, int count) {
  if (count != 2) return false;
  if (property == "anchoredPosition") {
    SetAnchoredPosition({values[0], values[1]});
    return true;
  }
  if (property == "sizeDelta") {
    SetSizeDelta({values[0], values[1]});
    return true;
  }
  return false;
}

void RectTransform::SyncTransform(Vec2 pivotPosition) {
  Transform& t = GetTransform();
  const Vec3& lp = t.LocalPosition();
  if (lp.x != pivotPosition.x || lp.y != pivotPosition.y)
    t.SetLocalPosition({pivotPosition.x, pivotPosition.y, lp.z});
}

void RectTransform::SetCanvasRect(Vec2 size) {
  // With these at zero, Place gives a rectangle from 0,0 of exactly this size, as Resolve does for
  // a root canvas. The fields are written directly, so neither Changed nor its Transform update
  // runs.
  anchorMin_ = anchorMax_ = pivot_ = anchoredPosition_ = Vec2(0.0f);
  sizeDelta_ = size;
}

void RectTransform::Changed() {
  World& world = GetGameObject().GetWorld();
  // Taken before NoteUiChange, while the second count is read after SyncTransform, so the reported
  // range covers both the layout change and the Transform write.
  const uint64_t before = world.UiChanges();
  NoteUiChange();
  const GameObject& go = GetGameObject();
  const Transform* parentT = go.GetTransform().Parent();
  if (IsRootCanvasObject(go, parentT ? &parentT->GetGameObject() : nullptr)) return;  // the canvas owns it
  Affine2 m;
  Rect parent, r;
  ParentLayout(go, m, parent);
  Vec2 pos;
  Place(parent, pos, r);
  SyncTransform(pos);
  if (UiSystem* ui = world.GetSystem<UiSystem>()) ui->NoteMoved(*this, before, world.UiChanges());
}

}  // namespace engine
