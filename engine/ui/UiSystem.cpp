#include "engine/ui/UiSystem.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRoles.h"

namespace engine {

UiSystem& UiSystem::Of(World& world) {
  if (auto* s = world.GetSystem<UiSystem>()) return *s;
  return world.AddSystem<UiSystem>(world);
}

UiSystem::UiSystem(World& world) : world_(world), measurer_(std::make_shared<BuiltinTextMeasurer>()) {}

UiSystem::~UiSystem() = default;

void UiSystem::AddCanvas(Canvas& canvas) {
  if (std::find(canvases_.begin(), canvases_.end(), &canvas) == canvases_.end()) canvases_.push_back(&canvas);
}

void UiSystem::RemoveCanvas(Canvas& canvas) {
  std::erase(canvases_, &canvas);
  std::erase(sorted_, &canvas);
  Invalidate();
}

bool UiSystem::HasCanvas(const Canvas& canvas) const {
  return std::find(canvases_.begin(), canvases_.end(), &canvas) != canvases_.end();
}

void UiSystem::AddButton(Button& button) {
  if (std::find(buttons_.begin(), buttons_.end(), &button) == buttons_.end()) buttons_.push_back(&button);
}

void UiSystem::RemoveButton(Button& button) {
  std::erase(buttons_, &button);
}

void UiSystem::Invalidate() {
  elements_.clear();
  laidOut_ = false;
}

void UiSystem::SetTextMeasurer(std::shared_ptr<const TextMeasurer> measurer) {
  measurer_ = measurer ? std::move(measurer) : std::make_shared<BuiltinTextMeasurer>();
}

bool UiSystem::CanvasInputsChanged() {
  canvasInputs_.clear();
  for (const Canvas* canvas : sorted_) {
    CanvasInput in;
    in.canvas = canvas;
    in.sortOrder = canvas->SortOrder();
    in.overrideSorting = canvas->OverrideSorting();
    in.enabled = canvas->IsAlive() && canvas->Enabled();
    in.laidOut = canvas->IsActiveAndEnabled() && canvas->IsRootCanvas();
    if (in.laidOut) {
      in.scale = canvas->ScaleFactor();
      in.size = canvas->Size();
      if (const Transform* parent = canvas->GetTransform().Parent())
        in.interactable = CanvasGroup::AllowsInteraction(parent->GetGameObject());
    }
    canvasInputs_.push_back(in);
  }
  return canvasInputs_ != lastCanvasInputs_;
}

void UiSystem::Layout() {
  sorted_.assign(canvases_.begin(), canvases_.end());
  // stable sorts take a buffer each time: only when the order is not already right
  auto byCanvasOrder = [](const Canvas* a, const Canvas* b) { return a->SortOrder() < b->SortOrder(); };
  if (!std::is_sorted(sorted_.begin(), sorted_.end(), byCanvasOrder))
    std::stable_sort(sorted_.begin(), sorted_.end(), byCanvasOrder);
  frameEnded_ = false;
  const bool canvasesChanged = CanvasInputsChanged();
  if (laidOut_ && !canvasesChanged && world_.UiChanges() == laidOutAt_) return;
  lastCanvasInputs_.swap(canvasInputs_);
  elements_.clear();
  for (const CanvasInput& in : lastCanvasInputs_) {
    if (!in.laidOut) continue;
    Canvas* canvas = const_cast<Canvas*>(in.canvas);
    GameObject& go = canvas->GetGameObject();
    const float scale = in.scale;
    const Vec2 size = in.size;
    if (RectTransform* rt = canvas->GetRectTransform()) rt->SetCanvasRect(size);
    // the canvas sits at the screen's lower-left corner and scales canvas units to pixels
    Transform& t = go.GetTransform();
    if (t.LocalPosition() != Vec3(0.0f)) t.SetLocalPosition(Vec3(0.0f));
    if (t.LocalRotation() != Quat(1, 0, 0, 0)) t.SetLocalRotation(Quat(1, 0, 0, 0));
    if (t.LocalScale() != Vec3(scale)) t.SetLocalScale(Vec3(scale));
    GroupState state;
    state.interactable = in.interactable;
    Visit(go, Affine2::Scale(scale), {0.0f, 0.0f, size.x, size.y}, state, canvas->SortOrder());
  }
  // nested canvases that override the order move their elements among the root canvases'
  auto byOrder = [](const UiElement& a, const UiElement& b) { return a.sortOrder < b.sortOrder; };
  if (!std::is_sorted(elements_.begin(), elements_.end(), byOrder)) {
    // stable: by order, then by place in the walk
    sortKeys_.clear();
    for (size_t i = 0; i < elements_.size(); ++i)
      sortKeys_.emplace_back(elements_[i].sortOrder, static_cast<uint32_t>(i));
    std::sort(sortKeys_.begin(), sortKeys_.end());
    sortScratch_.clear();
    for (const auto& key : sortKeys_) sortScratch_.push_back(elements_[key.second]);
    elements_.swap(sortScratch_);
  }
  laidOut_ = true;
  laidOutAt_ = world_.UiChanges();  // the layout's own writes (positions, state tints) are no change
}

void UiSystem::Visit(GameObject& go, const Affine2& toScreen, const Rect& rect, GroupState state,
                     int sortOrder) {
  go.GetTransform().MarkLaidOut();
  const auto& components = go.Components();
  // canvas groups of this object: alpha and raycasts pass on as they are met; interaction as
  // CanvasGroup::AllowsInteraction answers it (every group of an object, then its parents' unless one
  // of them ignores them)
  bool groupsInteractable = true, ignoresParents = false, hasSelectable = false;
  for (const auto& c : components) {
    if (c->HasUiRole(Component::kUiSelectable)) hasSelectable = true;
    if (c->HasUiRole(Component::kUiCanvas)) {
      auto* nested = static_cast<Canvas*>(c.get());
      if (nested->IsAlive() && nested->Enabled() && nested->OverrideSorting() && !nested->IsRootCanvas())
        sortOrder = nested->SortOrder();
    }
    if (!c->HasUiRole(Component::kUiCanvasGroup)) continue;
    auto* g = static_cast<CanvasGroup*>(c.get());
    if (!g->IsAlive() || !g->Enabled()) continue;
    if (g->IgnoreParentGroups()) {
      const bool interactable = state.interactable;
      state = {};
      state.interactable = interactable;
      ignoresParents = true;
    }
    state.alpha *= g->Alpha();
    state.blocksRaycasts = state.blocksRaycasts && g->BlocksRaycasts();
    groupsInteractable = groupsInteractable && g->Interactable();
  }
  state.interactable = groupsInteractable && (ignoresParents || state.interactable);
  if (hasSelectable) {
    for (const auto& c : components) {
      if (!c->IsAlive() || !c->HasUiRole(Component::kUiSelectable)) continue;
      auto* s = static_cast<Selectable*>(c.get());
      if (s->Enabled()) s->RefreshState(state.interactable);
    }
  }
  for (const auto& c : components) {
    if (!c->HasUiRole(Component::kUiGraphic)) continue;
    auto* gr = static_cast<Graphic*>(c.get());
    if (!gr->IsAlive() || !gr->Enabled()) continue;
    UiElement e;
    e.graphic = gr;
    e.toScreen = toScreen;
    e.rect = rect;
    const Color& base = gr->GetColor();
    const Color& tint = gr->StateTint();
    e.color = {base.r * tint.r, base.g * tint.g, base.b * tint.b, base.a * tint.a * state.alpha};
    e.sortOrder = sortOrder;
    e.raycast = gr->RaycastTarget() && state.blocksRaycasts && toScreen.Inverse(e.fromScreen);
    elements_.push_back(e);
  }
  const auto& children = go.GetTransform().Children();
  for (size_t i = 0; i < children.size(); ++i) {
    Transform* ct = children[i];
    GameObject& child = ct->GetGameObject();
    if (!child.ActiveInHierarchy() || !child.IsAlive()) continue;
    Vec2 pos;
    Rect childRect;
    if (RectTransform* rt = FindUiComponent<RectTransform>(child, Component::kUiRectTransform)) {
      rt->Place(rect, pos, childRect);
      rt->SyncTransform(pos);
    } else {
      const Vec3& lp = ct->LocalPosition();
      pos = {lp.x, lp.y};
      childRect = {rect.x - pos.x, rect.y - pos.y, rect.width, rect.height};
    }
    Visit(child, toScreen * RectTransform::LocalMap(*ct, pos), childRect, state, sortOrder);
  }
}

Graphic* UiSystem::Raycast(Vec2 screen) {
  if (!laidOut_ || frameEnded_) Layout();
  for (size_t i = elements_.size(); i-- > 0;) {
    const UiElement& e = elements_[i];
    if (!e.raycast || !e.rect.Contains(e.fromScreen.Point(screen))) continue;
    if (!e.graphic->IsAlive() || !e.graphic->IsActiveAndEnabled()) continue;
    return e.graphic;
  }
  return nullptr;
}

void UiSystem::RaycastAll(Vec2 screen, std::vector<Graphic*>& out) {
  out.clear();
  if (!laidOut_ || frameEnded_) Layout();
  for (size_t i = elements_.size(); i-- > 0;) {
    const UiElement& e = elements_[i];
    if (!e.raycast || !e.rect.Contains(e.fromScreen.Point(screen))) continue;
    if (!e.graphic->IsAlive() || !e.graphic->IsActiveAndEnabled()) continue;
    out.push_back(e.graphic);
  }
}

void UiSystem::CollectDraws(std::vector<UiDraw>& out) {
  Layout();
  for (const UiElement& e : elements_) {
    if (e.color.a <= 0.0f) continue;
    UiDraw d;
    d.corners = e.Corners();
    d.color = e.color;
    if (e.graphic->GraphicKind() == Graphic::Kind::Image) {
      const auto& img = static_cast<const Image&>(*e.graphic);
      d.kind = UiDraw::Kind::Quad;
      d.sprite = img.ActiveSprite();
      if (img.Type() == ImageType::Filled) {
        switch (img.GetFillMethod()) {
          case FillMethod::Horizontal:
            d.fill = UiDraw::Fill::Horizontal;
            break;
          case FillMethod::Vertical:
            d.fill = UiDraw::Fill::Vertical;
            break;
          case FillMethod::Radial360:
            d.fill = UiDraw::Fill::Radial360;
            break;
        }
        d.fillAmount = img.FillAmount();
      }
    } else {
      const auto& text = static_cast<const Text&>(*e.graphic);
      if (text.GetText().empty()) continue;
      d.kind = UiDraw::Kind::Text;
      d.text = text.GetText();
      d.font = text.Font();
      if (d.font.empty()) {
        // the default face has its own files for the styles
        static constexpr std::string_view kStyled[] = {"", "DejaVuSans-Bold", "DejaVuSans-Oblique",
                                                       "DejaVuSans-BoldOblique"};
        d.font = kStyled[static_cast<int>(text.GetFontStyle())];
      }
      d.fontSize = text.FittedFontSize(e.rect.width) * glm::length(e.toScreen.ay);
      const int a = static_cast<int>(text.Alignment());
      d.alignX = a % 3;
      d.alignY = 2 - a / 3;
    }
    out.push_back(d);
  }
}

void UiSystem::EndFrame(World&) {
  frameEnded_ = true;
}

void UiSystem::OnActiveChanged(GameObject& go) {
  if (go.GetTransform().InLaidOutTree()) Invalidate();
}

void UiSystem::OnObjectDestroyed(GameObject& go) {
  if (go.GetTransform().InLaidOutTree()) Invalidate();
}

}  // namespace engine
