/*
 * Turns a control's flags and pointer presses into one of three states and paints that state on a
 * graphic, as a tint or a sprite override. The setters here store a field and then run
 * RefreshState, which works the state out afresh. shown_ remembers the graphic painted last, so
 * its picture can be taken off when the target changes or the control is disabled.
 */
#include "engine/ui/Selectable.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"

namespace engine {

void Selectable::SetInteractable(bool v) {
  interactable_ = v;
  // Dropping the press here means a control made interactable again comes back as Normal, not
  // Pressed.
  if (!v) pressed_ = false;
  RefreshState();
}

bool Selectable::IsInteractable() const {
  return interactable_ && IsAlive() && IsActiveAndEnabled() &&
         CanvasGroup::AllowsInteraction(GetGameObject());
}

SelectionState Selectable::CurrentState() const {
  // Disabled wins over a press: pressed_ can still be true while a canvas group blocks input.
  if (!IsInteractable()) return SelectionState::Disabled;
  return pressed_ ? SelectionState::Pressed : SelectionState::Normal;
}

void Selectable::SetTransition(Transition t) {
  transition_ = t;
  RefreshState();
}

Graphic* Selectable::TargetGraphic() const {
  if (Graphic* g = targetGraphic_.Get()) return g;
  return GetComponent<Graphic>();
}

void Selectable::SetTargetGraphic(Graphic* g) {
  targetGraphic_ = g;
  RefreshState();
}

void Selectable::SetPressed(bool pressed) {
  pressed_ = pressed;
  RefreshState();
}

void Selectable::ClearState() {
  // Works on the graphic painted last, which may differ from the current TargetGraphic().
  if (Graphic* g = shown_.Get()) {
    g->SetStateTint(Color::White());
    if (auto* img = ComponentCast<Image>(g)) img->SetOverrideSprite({});
  }
  shown_ = nullptr;
}

void Selectable::RefreshState() {
  RefreshState(CanvasGroup::AllowsInteraction(GetGameObject()));
}

void Selectable::RefreshState(bool groupsAllowInteraction) {
  Graphic* g = TargetGraphic();
  // Must run before shown_ is overwritten, or the old graphic would keep its tint and sprite. It
  // also runs when there is no target any more.
  if (shown_.Get() != g) ClearState();
  if (!g) return;
  shown_ = g;
  // The same test as IsInteractable(), with the canvas groups' answer passed in; the two must
  // change together.
  const bool takesInput = interactable_ && IsAlive() && IsActiveAndEnabled() && groupsAllowInteraction;
  const SelectionState state = !takesInput ? SelectionState::Disabled
                               : pressed_  ? SelectionState::Pressed
                                           : SelectionState::Normal;
  auto* img = ComponentCast<Image>(g);
  switch (transition_) {
    case Transition::None:
      // Each case writes both tint and override, so nothing from the previous transition stays
      // behind.
      g->SetStateTint(Color::White());
      if (img) img->SetOverrideSprite({});
      break;
    case Transition::ColorTint:
      g->SetStateTint(state == SelectionState::Disabled  ? disabledColor_
                      : state == SelectionState::Pressed ? pressedColor_
                                                         : normalColor_);
      if (img) img->SetOverrideSprite({});
      break;
    case Transition::SpriteSwap:
      g->SetStateTint(Color::White());
      if (img) {
        static const std::string kOwnSprite;
        const std::string* s = state == SelectionState::Disabled  ? &disabledSprite_
                               : state == SelectionState::Pressed ? &pressedSprite_
                                                                  : &kOwnSprite;
        // A state without a sprite is compared with the image's own sprite; the override is
        // written only when the active sprite differs.
        if (img->ActiveSprite() != (s->empty() ? img->Sprite() : *s)) img->SetOverrideSprite(*s);
      }
      break;
  }
}

void Selectable::OnPointerDown(PointerEventData&) {
  if (IsInteractable()) SetPressed(true);
}

void Selectable::OnPointerUp(PointerEventData&) {
  // Doesn't ask IsInteractable(), so a press also ends when input was blocked in the meantime.
  if (pressed_) SetPressed(false);
}

void Selectable::OnEnable() {
  RefreshState();
}

void Selectable::OnDisable() {
  // Cleared directly, since SetPressed would paint a state picture just before it is removed.
  pressed_ = false;
  ClearState();
}

}  // namespace engine
