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
  if (std::find(canvases_.begin(), canvases_.end(), &canvas) != canvases_.end()) return;
  canvases_.push_back(&canvas);
  canvasesListed_ = false;
}

void UiSystem::RemoveCanvas(Canvas& canvas) {
  std::erase(canvases_, &canvas);
  std::erase(sorted_, &canvas);
  canvasesListed_ = false;
  Invalidate();
}

void UiSystem::SortCanvases() {
  // the stable sort's order follows from the list and the canvases' orders alone: sort again only
  // when one of them changed
  bool same = canvasesListed_ && sortedOrders_.size() == canvases_.size();
  for (size_t i = 0; same && i < canvases_.size(); ++i) same = sortedOrders_[i] == canvases_[i]->SortOrder();
  if (same) return;
  sortedOrders_.clear();
  for (const Canvas* canvas : canvases_) sortedOrders_.push_back(canvas->SortOrder());
  canvasesListed_ = true;
  sorted_.assign(canvases_.begin(), canvases_.end());
  // stable sorts take a buffer each time: only when the order is not already right
  auto byCanvasOrder = [](const Canvas* a, const Canvas* b) { return a->SortOrder() < b->SortOrder(); };
  if (!std::is_sorted(sorted_.begin(), sorted_.end(), byCanvasOrder))
    std::stable_sort(sorted_.begin(), sorted_.end(), byCanvasOrder);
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
  moved_.clear();
  onlyMoves_ = false;
}

UiSystem::Placed* UiSystem::PlacedOf(const RectTransform& rect) {
  const uint32_t slot = rect.placedSlot_;
  if (slot == 0 || slot > placed_.size() || placed_[slot - 1].rect != &rect) return nullptr;
  return &placed_[slot - 1];
}

void UiSystem::NoteMoved(RectTransform& rect, uint64_t before, uint64_t after) {
  if (!laidOut_ || !onlyMoves_) return;
  if (before != movedUpTo_ || !rect.GetTransform().LaidOut()) {
    onlyMoves_ = false;
    return;
  }
  movedUpTo_ = after;
  Placed* placed = PlacedOf(rect);
  if (!placed) {
    // from now on the layout notes where it places this element; this time it lays out all again
    onlyMoves_ = false;
    NewPlaced(rect, generation_);
    return;
  }
  if (placed->generation != generation_) {
    onlyMoves_ = false;  // not placed by the current layout
    return;
  }
  const auto index = static_cast<uint32_t>(placed - placed_.data());
  if (std::find(moved_.begin(), moved_.end(), index) == moved_.end()) moved_.push_back(index);
}

UiSystem::Placed* UiSystem::NewPlaced(RectTransform& rect, uint64_t keepFrom) {
  size_t slot = placed_.size();
  if (slot == kMaxPlaced) {
    // take the place of one that no layout since keepFrom reached (gone or hidden)
    slot = 0;
    while (slot < placed_.size() && placed_[slot].generation >= keepFrom) ++slot;
    if (slot == placed_.size()) return nullptr;
  } else {
    placed_.emplace_back();
  }
  placed_[slot] = {};
  placed_[slot].rect = &rect;
  rect.placedSlot_ = static_cast<uint32_t>(slot + 1);
  return &placed_[slot];
}

bool UiSystem::LayoutMoved() {
  // an element inside another moved one is laid out again by the walk of the outer one
  outermost_.clear();
  for (const uint32_t i : moved_) {
    const Transform& t = placed_[i].rect->GetTransform();
    bool inside = false;
    for (const uint32_t j : moved_)
      inside = inside || (j != i && t.IsChildOf(placed_[j].rect->GetTransform()));
    if (!inside) outermost_.push_back(i);
  }
  for (const uint32_t i : outermost_) {
    Placed& p = placed_[i];
    RectTransform& rt = const_cast<RectTransform&>(*p.rect);
    Transform& ct = rt.GetTransform();
    GameObject& child = ct.GetGameObject();
    // as the walk of the parent does for this child
    Vec2 pos;
    Rect childRect;
    rt.Place(p.parentRect, pos, childRect);
    rt.SyncTransform(pos);
    movedScratch_.clear();
    out_ = &movedScratch_;
    outBase_ = p.begin;
    Visit(child, p.parentToScreen * RectTransform::LocalMap(ct, pos), childRect, p.state, p.sortOrder);
    out_ = &elements_;
    outBase_ = 0;
    if (movedScratch_.size() != p.end - p.begin) return false;
    // with the same canvas orders the sort by order puts every element where it was
    auto at = [&](size_t walked) { return reordered_ ? sortedAt_[walked] : walked; };
    for (size_t k = 0; k < movedScratch_.size(); ++k)
      if (movedScratch_[k].sortOrder != elements_[at(p.begin + k)].sortOrder) return false;
    for (size_t k = 0; k < movedScratch_.size(); ++k) elements_[at(p.begin + k)] = movedScratch_[k];
  }
  return true;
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
      in.size = canvas->SizeAt(in.scale);
      if (const Transform* parent = canvas->GetTransform().Parent())
        in.interactable = CanvasGroup::AllowsInteraction(parent->GetGameObject());
    }
    canvasInputs_.push_back(in);
  }
  return canvasInputs_ != lastCanvasInputs_;
}

void UiSystem::Layout() {
  SortCanvases();
  frameEnded_ = false;
  const bool canvasesChanged = CanvasInputsChanged();
  if (laidOut_ && !canvasesChanged) {
    if (world_.UiChanges() == laidOutAt_) return;
    if (onlyMoves_ && movedUpTo_ == world_.UiChanges() && !moved_.empty() && LayoutMoved()) {
      EndLayout();
      return;
    }
  }
  lastCanvasInputs_.swap(canvasInputs_);
  elements_.clear();
  ++generation_;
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
  reordered_ = !std::is_sorted(elements_.begin(), elements_.end(), byOrder);
  if (reordered_) {
    // stable: by order, then by place in the walk
    sortKeys_.clear();
    for (size_t i = 0; i < elements_.size(); ++i)
      sortKeys_.emplace_back(elements_[i].sortOrder, static_cast<uint32_t>(i));
    std::sort(sortKeys_.begin(), sortKeys_.end());
    sortScratch_.clear();
    sortedAt_.resize(elements_.size());
    for (const auto& key : sortKeys_) {
      sortedAt_[key.second] = static_cast<uint32_t>(sortScratch_.size());
      sortScratch_.push_back(elements_[key.second]);
    }
    elements_.swap(sortScratch_);
  }
  laidOut_ = true;
  EndLayout();
}

void UiSystem::EndLayout() {
  laidOutAt_ = world_.UiChanges();  // the layout's own writes (positions, state tints) are no change
  movedUpTo_ = laidOutAt_;
  onlyMoves_ = true;
  moved_.clear();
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
    out_->push_back(e);
  }
  const auto& children = go.GetTransform().Children();
  for (size_t i = 0; i < children.size(); ++i) {
    Transform* ct = children[i];
    GameObject& child = ct->GetGameObject();
    if (!child.ActiveInHierarchy() || !child.IsAlive()) continue;
    Vec2 pos;
    Rect childRect;
    size_t placed = kMaxPlaced;  // none
    if (RectTransform* rt = FindUiComponent<RectTransform>(child, Component::kUiRectTransform)) {
      rt->Place(rect, pos, childRect);
      rt->SyncTransform(pos);
      Placed* p = rt->placedSlot_ != 0 ? PlacedOf(*rt) : nullptr;
      // an element that appears after the first layout (an instance, a shown pop-up) is likely to move
      // soon: its place is noted from now on, so that its first move need not lay out whole
      // (keeping the places this layout and the one before reached: this one has not reached them all yet)
      if (!p && !ct->LaidOut() && generation_ > 1) p = NewPlaced(*rt, generation_ - 1);
      if (p) {
        // a moving element: where its walk starts, for a later layout of it alone
        p->generation = generation_;
        p->parentToScreen = toScreen;
        p->parentRect = rect;
        p->state = state;
        p->sortOrder = sortOrder;
        p->begin = static_cast<uint32_t>(outBase_ + out_->size());
        placed = static_cast<size_t>(p - placed_.data());
      }
    } else {
      const Vec3& lp = ct->LocalPosition();
      pos = {lp.x, lp.y};
      childRect = {rect.x - pos.x, rect.y - pos.y, rect.width, rect.height};
    }
    Visit(child, toScreen * RectTransform::LocalMap(*ct, pos), childRect, state, sortOrder);
    if (placed != kMaxPlaced) placed_[placed].end = static_cast<uint32_t>(outBase_ + out_->size());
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
