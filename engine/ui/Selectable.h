#pragma once

#include <array>
#include <string>

#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

class Graphic;
struct InputState;

// How a control shows its state on its target graphic.
enum class Transition {
  None,
  ColorTint,   // the graphic's colour is multiplied by the state's colour
  SpriteSwap,  // the image shows the state's sprite (its own sprite when the state has none)
};
enum class SelectionState { Normal, Pressed, Disabled };

template <class E>
struct EnumNames;
template <>
struct EnumNames<Transition> {
  static constexpr std::array<const char*, 3> names{"None", "ColorTint", "SpriteSwap"};
};
template <>
struct EnumNames<SelectionState> {
  static constexpr std::array<const char*, 3> names{"Normal", "Pressed", "Disabled"};
};

// Base of the interface controls (buttons, sliders, text fields): the interactable flag, the pressed
// state and the state pictures. A control takes input while it is interactable, enabled, active and
// every canvas group above it allows interaction; otherwise it shows its disabled picture.
class Selectable : public Behaviour, public PointerDownHandler, public PointerUpHandler {
 public:
  Selectable() { AddUiRole(kUiSelectable); }
  bool Interactable() const { return interactable_; }
  void SetInteractable(bool v);
  // Takes input now (see above).
  bool IsInteractable() const;
  bool IsPressed() const { return pressed_; }
  SelectionState CurrentState() const;

  Transition GetTransition() const { return transition_; }
  void SetTransition(Transition t);
  // The graphic that shows the state: the one set, else the first graphic on the control's object.
  Graphic* TargetGraphic() const;
  void SetTargetGraphic(Graphic* g);

  const Color& NormalColor() const { return normalColor_; }
  // (the state's pictures reach the target graphic with the next layout)
  void SetNormalColor(const Color& c) {
    normalColor_ = c;
    NoteUiChange();
  }
  const Color& PressedColor() const { return pressedColor_; }
  void SetPressedColor(const Color& c) {
    pressedColor_ = c;
    NoteUiChange();
  }
  const Color& DisabledColor() const { return disabledColor_; }
  void SetDisabledColor(const Color& c) {
    disabledColor_ = c;
    NoteUiChange();
  }
  const std::string& PressedSprite() const { return pressedSprite_; }
  void SetPressedSprite(std::string s) {
    pressedSprite_ = std::move(s);
    NoteUiChange();
  }
  const std::string& DisabledSprite() const { return disabledSprite_; }
  void SetDisabledSprite(std::string s) {
    disabledSprite_ = std::move(s);
    NoteUiChange();
  }

  // Puts the current state's picture on the target graphic (the interface layout does this whenever it
  // lays out again).
  void RefreshState();
  // The same, for a caller that knows whether the canvas groups above allow interaction (the layout,
  // which passes that down the tree instead of asking it of every control).
  void RefreshState(bool groupsAllowInteraction);

  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;

  // Keyboard focus, given by the event system (text fields use it).
  virtual void OnSelect() {}
  virtual void OnDeselect() {}
  virtual void OnKeyboard(const InputState&) {}

  void OnEnable() override;
  void OnDisable() override;

  template <class F>
  static void Describe(F& f) {
    f.Field("interactable", &Selectable::interactable_);
    f.Field("transition", &Selectable::transition_);
    f.Field("targetGraphic", &Selectable::targetGraphic_);
    f.Field("normalColor", &Selectable::normalColor_);
    f.Field("pressedColor", &Selectable::pressedColor_);
    f.Field("disabledColor", &Selectable::disabledColor_);
    f.Field("pressedSprite", &Selectable::pressedSprite_);
    f.Field("disabledSprite", &Selectable::disabledSprite_);
  }

 protected:
  void SetPressed(bool pressed);
  // Takes the state picture off the target graphic.
  void ClearState();

 private:
  bool interactable_ = true;
  Transition transition_ = Transition::ColorTint;
  Ref<Graphic> targetGraphic_;
  Color normalColor_ = Color::White();
  Color pressedColor_{0.78f, 0.78f, 0.78f, 1.0f};
  Color disabledColor_{0.78f, 0.78f, 0.78f, 0.5f};
  std::string pressedSprite_;
  std::string disabledSprite_;
  bool pressed_ = false;
  Ref<Graphic> shown_;  // the graphic that carries our state picture
};

}  // namespace engine
