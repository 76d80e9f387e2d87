/*
 * Passes clicks from the pointer or from code to the listeners while the button takes input, and
 * lists it with the UiSystem while enabled.
 */
#include "engine/ui/Button.h"

#include "engine/scene/World.h"
#include "engine/ui/UiSystem.h"

namespace engine {

void Button::Click() {
  if (IsInteractable()) onClick_.Invoke();
}

void Button::OnPointerClick(PointerEventData&) {
  Click();
}

void Button::OnEnable() {
  Selectable::OnEnable();
  World& world = GetWorld();
  UiSystem::Of(world).AddButton(*this);
  registeredIn_ = &world;
}

void Button::OnDisable() {
  Selectable::OnDisable();
  Unregister();
}

Button::~Button() {
  Unregister();
}

// Clearing registeredIn_ lets the destructor call this again after OnDisable without effect.
void Button::Unregister() {
  if (!registeredIn_) return;
  if (auto* ui = registeredIn_->GetSystem<UiSystem>()) ui->RemoveButton(*this);
  registeredIn_ = nullptr;
}

}  // namespace engine
