/*
 * Turns pointer and keyboard input into events on interface components. Process finds the graphic
 * under the pointer, then handles press, drag, release and keyboard in that order, so a press and
 * release within one frame can still click. A press chooses the click and drag handlers, which
 * stay in use until Release clears them. The selected control is tracked apart from the press and
 * receives the keyboard until something deselects it.
 */
#include "engine/ui/EventSystem.h"

#include <utility>

#include "engine/scene/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {

// The first live, active and enabled component implementing H on start or its parents.
template <class H>
std::pair<Component*, H*> FindHandler(GameObject* start) {
  // The nearest handler wins, so a press on a label inside a button reaches the button.
  for (Transform* t = start ? &start->GetTransform() : nullptr; t; t = t->Parent()) {
    for (const auto& c : t->GetGameObject().Components()) {
      if (!c->IsAlive()) continue;
      if (auto* b = ComponentCast<Behaviour>(c.get()); b && !b->IsActiveAndEnabled()) continue;
      if (auto* h = ComponentCast<H>(c.get())) return {c.get(), h};
    }
  }
  return {nullptr, nullptr};
}

// The handler behind a kept component, while it is still there and active.
template <class H>
H* Live(const Ref<Component>& ref) {
  Component* c = ref.Get();
  if (!c || !c->IsAlive()) return nullptr;
  if (auto* b = ComponentCast<Behaviour>(c); b && !b->IsActiveAndEnabled()) return nullptr;
  return ComponentCast<H>(c);
}

}  // namespace

EventSystem& EventSystem::Of(World& world) {
  if (auto* s = world.GetSystem<EventSystem>()) return *s;
  return world.AddSystem<EventSystem>(world);
}

bool EventSystem::IsPointerOverUi(const World& world) {
  const auto* s = world.GetSystem<EventSystem>();
  return s && s->IsPointerOverUi();
}

EventSystem::EventSystem(World& world) : world_(world) {}

void EventSystem::BeginFrame(World&) {
  Process();
}

bool EventSystem::IsPointOverUi(Vec2 screen) {
  auto* ui = world_.GetSystem<UiSystem>();
  return ui && ui->Raycast(screen) != nullptr;
}

void EventSystem::Fill(PointerEventData& e) const {
  e.pressPosition = pressPosition_;
  e.pressed = pressed_.Get();
  Component* d = dragHandler_.Get();
  e.dragged = d ? &d->GetGameObject() : nullptr;
  e.dragging = dragging_;
}

void EventSystem::Process() {
  UiSystem& ui = UiSystem::Of(world_);
  // Layout comes before the raycast so that the hit is tested against current rectangles.
  ui.Layout();
  const InputState& in = world_.Input();
  Graphic* hit = ui.Raycast(in.pointerPosition);
  GameObject* hitObject = hit ? &hit->GetGameObject() : nullptr;
  overUi_ = hit != nullptr;
  hovered_ = hitObject;

  PointerEventData e;
  e.position = in.pointerPosition;
  e.delta = in.pointerPosition - lastPosition_;
  e.hovered = hitObject;

  if (in.pointerDown) {
    if (pressActive_) Release(e);  // a release we never saw
    // A press away from the focused control drops its focus. This happens before OnPointerDown, so
    // that handler can select a control anew.
    if (Selectable* focused = selected_.Get();
        focused && (!hitObject || !hitObject->GetTransform().IsChildOf(focused->GetTransform())))
      SetSelected(nullptr);
    auto [downComponent, down] = FindHandler<PointerDownHandler>(hitObject);
    auto [clickComponent, click] = FindHandler<PointerClickHandler>(hitObject);
    auto [dragComponent, drag] = FindHandler<DragHandler>(hitObject);
    (void)click;
    (void)drag;
    // An object with only a click handler still counts as pressed.
    Component* pressedBy = downComponent ? downComponent : clickComponent;
    pressed_ = pressedBy ? &pressedBy->GetGameObject() : nullptr;
    clickHandler_ = clickComponent;
    dragHandler_ = dragComponent;
    clickEligible_ = clickComponent != nullptr;
    dragging_ = false;
    pressPosition_ = in.pointerPosition;
    pressActive_ = true;
    Fill(e);
    if (down) down->OnPointerDown(e);
    // Read back after the call, because the handler may have changed it in the event.
    useDragThreshold_ = e.useDragThreshold;
  }

  if (pressActive_ && in.pointerHeld) {
    if (auto* drag = Live<DragHandler>(dragHandler_)) {
      if (!dragging_) {
        const float moved = glm::length(in.pointerPosition - pressPosition_);
        if (useDragThreshold_ ? moved >= dragThreshold_ : moved > 0.0f) {
          dragging_ = true;
          // A drag taken by another component, such as a list around a button, cancels the click;
          // a component that handles both can still get it.
          if (dragHandler_.Get() != clickHandler_.Get()) clickEligible_ = false;
          Fill(e);
          drag->OnBeginDrag(e);
          // Looked up again because OnBeginDrag may have disabled or destroyed the handler.
          if (auto* again = Live<DragHandler>(dragHandler_)) again->OnDrag(e);
        }
      } else if (e.delta != Vec2(0.0f)) {
        Fill(e);
        drag->OnDrag(e);
      }
    } else if (dragging_) {
      dragging_ = false;  // the drag handler went away
    }
  }

  // A pointer no longer held ends the press even if no pointerUp was reported.
  if (pressActive_ && (in.pointerUp || !in.pointerHeld)) Release(e);

  if (Selectable* focused = selected_.Get()) {
    if (focused->IsInteractable())
      focused->OnKeyboard(in);
    else
      SetSelected(nullptr);
  }
  lastPosition_ = in.pointerPosition;
}

// Order matters: pointer up, click and end of drag run while the press state is still set, and
// only then is it cleared.
void EventSystem::Release(PointerEventData& e) {
  Fill(e);
  if (GameObject* pressed = pressed_.Get()) {
    if (auto [component, up] = FindHandler<PointerUpHandler>(pressed); up) up->OnPointerUp(e);
  }
  if (clickEligible_) {
    // The click needs the same handler under the pointer as at the press; release over a different
    // child of that handler still counts.
    auto [under, click] = FindHandler<PointerClickHandler>(e.hovered);
    if (click && under == clickHandler_.Get()) click->OnPointerClick(e);
  }
  if (dragging_) {
    if (auto* drag = Live<DragHandler>(dragHandler_)) drag->OnEndDrag(e);
  }
  pressed_ = nullptr;
  clickHandler_ = nullptr;
  dragHandler_ = nullptr;
  dragging_ = false;
  clickEligible_ = false;
  pressActive_ = false;
}

Selectable* EventSystem::Selected() const {
  Selectable* s = selected_.Get();
  return s && s->IsAlive() ? s : nullptr;
}

void EventSystem::SetSelected(Selectable* s) {
  Selectable* old = Selected();
  if (old == s) return;
  // Set before the callbacks so they see the new selection. If OnDeselect selects something else,
  // s is no longer selected and gets no OnSelect.
  selected_ = s;
  if (old) old->OnDeselect();
  if (s && selected_.Get() == s) s->OnSelect();
}

bool EventSystem::WantsTextInput() const {
  return dynamic_cast<InputField*>(Selected()) != nullptr;
}

}  // namespace engine
