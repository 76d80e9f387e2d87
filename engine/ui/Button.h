#pragma once

#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

// A control that raises onClick when the pointer goes down and up over it while it takes input
// (interactable, enabled, active, and allowed by every canvas group above it).
class Button final : public Selectable, public PointerClickHandler {
 public:
  UiEvent<>& OnClick() { return onClick_; }
  // A click from code (a bot, a test, a keyboard shortcut): raises onClick if the button takes input.
  void Click();

  void OnPointerClick(PointerEventData& e) override;

  // An enabled button on an active object is listed by the interface (UiSystem::Buttons).
  void OnEnable() override;
  void OnDisable() override;
  ~Button() override;

  template <class F>
  static void Describe(F& f) {
    Selectable::Describe(f);
    f.Field("onClick", &Button::onClick_);
  }

 private:
  void Unregister();
  UiEvent<> onClick_;
  World* registeredIn_ = nullptr;
};

}  // namespace engine
